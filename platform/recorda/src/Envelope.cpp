#include "recorda/Envelope.h"

#include "recorda/IData.h"
#include "recorda/TypeManager.h"

#include <google/protobuf/io/coded_stream.h>

#include <unordered_set>

namespace rqservice {

namespace {
thread_local std::unordered_set<const google::protobuf::io::CodedInputStream*> failedStreams;
thread_local int openReads = 0;
}  // namespace

void markReadFailed(const google::protobuf::io::CodedInputStream* in) { failedStreams.insert(in); }

bool readFailed(const google::protobuf::io::CodedInputStream* in) {
    return !failedStreams.empty() && failedStreams.count(in) != 0;
}

void clearReadFailed(const google::protobuf::io::CodedInputStream* in) { failedStreams.erase(in); }

ReadScope::ReadScope(const google::protobuf::io::CodedInputStream* in) {
    if (openReads++ == 0) {
        clearReadFailed(in);
    }
}

ReadScope::~ReadScope() { --openReads; }

boost::shared_ptr<IData> readRecord(google::protobuf::io::CodedInputStream* in) {
    const ReadScope scope(in);
    const bool failedBefore = readFailed(in);
    clearReadFailed(in);
    boost::shared_ptr<IData> record;
    // A broken envelope leaves the stream out of step, which the caller must learn too.
    bool broken = true;
    std::uint32_t length = 0;
    // An envelope longer than what holds it is cut, whatever it starts with.
    if (in->ReadVarint32(&length) && length <= static_cast<std::uint32_t>(INT32_MAX) &&
        (in->BytesUntilLimit() < 0 || length <= static_cast<std::uint32_t>(in->BytesUntilLimit()))) {
        const google::protobuf::io::CodedInputStream::Limit limit = in->PushLimit(static_cast<int>(length));
        std::uint32_t typeId = 0;
        if (in->ReadVarint32(&typeId) && typeId <= static_cast<std::uint32_t>(INT32_MAX)) {
            record = TypeManager::instance()->create(static_cast<int>(typeId));
            if (record) {
                record->decode(in);
            }
        }
        // Whatever the record did not read belongs to it and is skipped.
        const int left = in->BytesUntilLimit();
        broken = left > 0 && !in->Skip(left);
        in->PopLimit(limit);
    }
    if (readFailed(in) || broken) {
        record.reset();
    }
    if (failedBefore || broken) {
        markReadFailed(in);
    } else {
        clearReadFailed(in);
    }
    return record;
}

}  // namespace rqservice
