/*
 * Keeps an owned copy of a BSON document, so the caller's buffer need not outlive the call.
 */
#include "wirro/NetPackageAlloc.h"

namespace wirro {

NetPackageAlloc& NetPackageAlloc::defaultInstance() {
    static NetPackageAlloc empty;
    return empty;
}

NetPackageAlloc::NetPackageAlloc(bson::BSONObj document) : m_document(document.getOwned()) {}

void NetPackageAlloc::setDocument(bson::BSONObj document) {
    m_document = document.getOwned();
}

}  // namespace wirro
