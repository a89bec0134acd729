#pragma once

#include "dataservice/service/BackendFactory.h"

#include <memory>
#include <string>

namespace norvane::tessel::thirdbackend {

// The factory of this library's backends for the data service: the update backend
// "backend.update.qx", and no market or login backend.
class ThirdBackendFactory : public dataservice::BackendFactory {
public:
    ThirdBackendFactory();
    ~ThirdBackendFactory() override;

    // A new QxUpdateBackend for exactly "backend.update.qx", else an empty pointer.
    std::shared_ptr<dataservice::UpdateBackend> CreateUpdateBackend(const std::wstring& uri,
                                                                    const std::wstring& name) override;
};

}  // namespace norvane::tessel::thirdbackend
