/*
 * Builds a request document with a "function" name and a nested "param" object. Callers use
 * setFunction(), then fill param(), then call finish(), after which getObj() and getAlloc() hold
 * the result.
 */
#include "wirro/RPCParamBuilder.h"

namespace wirro {

IRPCParamBuilder::~IRPCParamBuilder() = default;

RPCCommonParamBuilder::RPCCommonParamBuilder() = default;

RPCCommonParamBuilder::~RPCCommonParamBuilder() = default;

void RPCCommonParamBuilder::setFunction(const char* name) {
    m_builder.append("function", name ? name : "");
    m_functionSet = true;
}

bson::BSONObjBuilder* RPCCommonParamBuilder::param() {
    // Null until the function is set, which keeps "function" ahead of "param" in the document.
    return m_functionSet ? openParam(m_builder) : nullptr;
}

void RPCCommonParamBuilder::finish() {
    closeParam();
    finishDocument();
}

NetPackageAlloc& RPCCommonParamBuilder::getAlloc() {
    return m_alloc;
}

const bson::BSONObj& RPCCommonParamBuilder::getObj() {
    return m_obj;
}

bson::BSONObjBuilder* RPCCommonParamBuilder::openParam(bson::BSONObjBuilder& parent) {
    // Opened once; later calls return the same builder, so fields add up in one object.
    if (!m_paramBuilder && !m_finished) {
        m_paramBuilder = std::make_unique<bson::BSONObjBuilder>(parent.subobjStart("param"));
    }
    return m_paramBuilder.get();
}

void RPCCommonParamBuilder::closeParam() {
    // Once finished, the document's bytes belong to the finished document.
    if (m_paramBuilder && !m_finished) {
        // The nested object is written into the parent's buffer and must be closed before
        // m_builder.obj() completes it.
        m_paramBuilder->done();
    }
}

void RPCCommonParamBuilder::finishDocument() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_obj = m_builder.obj();
    m_alloc.setDocument(m_obj);
}

}  // namespace wirro
