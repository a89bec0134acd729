#pragma once

#include "dataservice/service/BackendFactory.h"

#include <memory>
#include <string>

namespace norvane::tessel::dornlogin {

// Makes a new DORNLoginBackend for exactly the uri "backend.login.dorn" and nothing for any other;
// keeps no reference to what it made.
class DornLoginBackendFactory : public dataservice::BackendFactory {
public:
    DornLoginBackendFactory();
    DornLoginBackendFactory(const DornLoginBackendFactory&);
    DornLoginBackendFactory& operator=(const DornLoginBackendFactory&);
    ~DornLoginBackendFactory() override;

    std::shared_ptr<dataservice::LoginBackend> CreateLoginBackend(const std::wstring& uri,
                                                                  const std::wstring& name) override;
};

}  // namespace norvane::tessel::dornlogin
