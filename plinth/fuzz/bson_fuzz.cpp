// Fuzz target of the BSON forms: arbitrary bytes go through the check every document from a
// peer passes, the valid ones through TypeManager::parse, and each record read is written in
// both forms and read again, which must give the same document byte for byte.

#include "registration/regist.h"

#include <bsoncompat/peer.h>
#include <recorda/recorda.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using rqservice::IData;
using rqservice::IDataPtr;
using rqservice::TypeManager;

bson::bo byMemberName(const IData& record) { return record.toBsonWithBson(); }

bson::bo byIndexKey(const IData& record) {
    bson::BSONObjBuilder builder;
    record.appendElements_v2(builder);
    return builder.obj();
}

template <class Write>
void expectStable(const IData& record, Write write, const char* form) {
    const bson::bo written = write(record);
    const IDataPtr again = TypeManager::instance()->parse(written);
    if (!again || !write(*again).binaryEqual(written)) {
        std::fprintf(stderr, "a record read back %s does not write the same document: %s\n", form,
                     written.toString().c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (rqservice::regist_StructsBase(), rqservice::regist_RQServiceCommon(), true);
    (void)registered;
    const std::optional<bson::BSONObj> document = bson::documentFromBytes(reinterpret_cast<const char*>(data), size);
    if (!document) {
        return 0;
    }
    try {
        if (const IDataPtr record = TypeManager::instance()->parse(*document)) {
            expectStable(*record, byMemberName, "by member name");
            expectStable(*record, byIndexKey, "by index key");
        }
    } catch (const bson::assertion&) {
        // The library's refusals: an IDataPtr entry that is no document (10065), or a
        // document grown past its size limits.
    }
    return 0;
}
