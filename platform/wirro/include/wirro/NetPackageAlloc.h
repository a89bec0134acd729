#pragma once
// A request body handed to the client as a finished document, as a parameter builder makes it.

#include <bsoncompat/bson.h>

namespace wirro {

// A finished request body.
class NetPackageAlloc {
public:
    // The package of the empty document.
    static NetPackageAlloc& defaultInstance();

    NetPackageAlloc() = default;
    explicit NetPackageAlloc(bson::BSONObj document);

    const bson::BSONObj& document() const { return m_document; }

private:
    friend class RPCCommonParamBuilder;
    void setDocument(bson::BSONObj document);

    bson::BSONObj m_document;
};

}  // namespace wirro
