/*
 * Builds a trade request as nested BSON documents written into one buffer. setFunction opens
 * "params" and lets the subclass add the client's identity, param() opens "param" inside it, and
 * finish() closes them from the inside out. setFunction therefore has to come first, and nothing
 * may be appended to an outer document while an inner one is open.
 */
#include "dornloginmodule/RPCParamBuilders.h"

#include "dornloginmodule/CProxyClient.h"
#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"

#include <records/Constants.h>

namespace Dorn_SDK {

FutureTradeParamBuilder::~FutureTradeParamBuilder() {
    // The sub-documents close inside the top-level one, before it goes.
    m_paramBuilder.reset();
    // Left to member destruction, this one would go before the base's m_paramBuilder, which writes
    // inside it.
    m_pParamsBuilder.reset();
}

void FutureTradeParamBuilder::setFunction(const char* name) {
    m_builder.append("func", rqservice::RQSERVICE_CMD_FUTURE_TRADE);
    m_pParamsBuilder = boost::shared_ptr<bson::BSONObjBuilder>(new bson::BSONObjBuilder(m_builder.subobjStart("params")));
    m_pParamsBuilder->append("function", name ? name : "");
    if (CServiceClient* const service = getServiceClient()) {
        appendGeneralInfo(*m_pParamsBuilder, *service);
    }
}

bson::BSONObjBuilder* FutureTradeParamBuilder::param() {
    return m_pParamsBuilder ? openParam(*m_pParamsBuilder) : nullptr;
}

void FutureTradeParamBuilder::finish() {
    closeParam();
    // The finished() check keeps a repeated finish from closing "params" twice.
    if (m_pParamsBuilder && !finished()) {
        m_pParamsBuilder->done();
    }
    finishDocument();
}

void RPCTradeParamBuilder::appendGeneralInfo(bson::BSONObjBuilder& params, CServiceClient& service) {
    const rqservice::CClientInfo info = service.getClientInfo();
    params.append("client_id", info.m_nClientID);
    params.append("process_id", "0");
    params.append("user", info.m_strUserName);
}

void RPCLCLoginParamBuilder::appendGeneralInfo(bson::BSONObjBuilder& params, CServiceClient& service) {
    const CProxyClient* const proxy = getProxyClient();
    setGeneralInfo(params, service.getClientID(), currentProcessId(), proxy ? proxy->getRegUserName() : std::string());
}

}  // namespace Dorn_SDK
