#pragma once
// Builders of request bodies. The common builder makes {"function": name, "param": {...}};
// builders of a service's own form derive from it and override the first three operations,
// using the document builder, the "param" sub-builder holder and the finished document kept here.

#include <wirro/NetPackageAlloc.h>

#include <bsoncompat/bson.h>

#include <memory>

namespace wirro {

// The interface of a request-body builder.
class IRPCParamBuilder {
public:
    virtual ~IRPCParamBuilder();
    virtual void setFunction(const char* name) = 0;
    // The builder of the "param" sub-document, the same one on every call; null before setFunction.
    virtual bson::BSONObjBuilder* param() = 0;
    // Closes what is open and finishes the document, which getObj and getAlloc then hold.
    virtual void finish() = 0;
    virtual NetPackageAlloc& getAlloc() = 0;
    virtual const bson::BSONObj& getObj() = 0;
};

// The builder of {"function", "param"}, and the base of a service's own builders.
class RPCCommonParamBuilder : public IRPCParamBuilder {
public:
    RPCCommonParamBuilder();
    ~RPCCommonParamBuilder() override;

    void setFunction(const char* name) override;
    bson::BSONObjBuilder* param() override;
    void finish() override;
    NetPackageAlloc& getAlloc() override;
    const bson::BSONObj& getObj() override;

protected:
    // Opens the "param" sub-document inside parent, unless it is open already, and returns it.
    bson::BSONObjBuilder* openParam(bson::BSONObjBuilder& parent);
    // Closes the "param" sub-document when one is open; closing it twice changes nothing.
    void closeParam();
    // Finishes the top-level document into the finished document and the package, once.
    void finishDocument();
    bool finished() const { return m_finished; }

    bson::BSONObjBuilder m_builder;
    std::unique_ptr<bson::BSONObjBuilder> m_paramBuilder;
    bson::BSONObj m_obj;

private:
    NetPackageAlloc m_alloc;
    bool m_functionSet = false;
    bool m_finished = false;
};

}  // namespace wirro
