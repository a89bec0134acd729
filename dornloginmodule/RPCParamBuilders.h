#pragma once
// The parameter builders of the trade service's requests:
//     {func: "future_trade", params: {function, client_id, process_id, user, param: {...}}}
// RPCLCLoginParamBuilder fills process_id and user as the request envelope does; RPCTradeParamBuilder
// sends the process id "0" and the user name of the service client's client info.

#include <wirro/RPCParamBuilder.h>

#include <boost/shared_ptr.hpp>

namespace Dorn_SDK {

class CServiceClient;

// What both builders share: the "params" sub-document around the common builder's "param".
class FutureTradeParamBuilder : public wirro::RPCCommonParamBuilder {
public:
    ~FutureTradeParamBuilder() override;

    // "func", then "params" with "function" and, with a service client, the general fields.
    void setFunction(const char* name) override;
    // The "param" sub-document inside "params"; null before setFunction.
    bson::BSONObjBuilder* param() override;
    void finish() override;

protected:
    // Appends client_id, process_id and user to params.
    virtual void appendGeneralInfo(bson::BSONObjBuilder& params, CServiceClient& service) = 0;

    boost::shared_ptr<bson::BSONObjBuilder> m_pParamsBuilder;
};

// The builder of the password change.
class RPCTradeParamBuilder : public FutureTradeParamBuilder {
protected:
    void appendGeneralInfo(bson::BSONObjBuilder& params, CServiceClient& service) override;
};

// The builder of the user-information and permission queries.
class RPCLCLoginParamBuilder : public FutureTradeParamBuilder {
protected:
    void appendGeneralInfo(bson::BSONObjBuilder& params, CServiceClient& service) override;
};

}  // namespace Dorn_SDK
