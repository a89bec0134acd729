#pragma once
// Reading the tagged envelope, and the per-stream failure flag of the binary readers, whose
// API returns nothing: a reader that meets short or broken input marks the stream, and the
// envelope reader checks the mark. Flags are kept per thread; a stream is read on one thread.

#include <boost/shared_ptr.hpp>

namespace google::protobuf::io {
class CodedInputStream;
}  // namespace google::protobuf::io

namespace rqservice {

class IData;

void markReadFailed(const google::protobuf::io::CodedInputStream* in);
bool readFailed(const google::protobuf::io::CodedInputStream* in);
void clearReadFailed(const google::protobuf::io::CodedInputStream* in);

// Held by every reader that a caller may start on its own (readRecord, IData::decode, a
// record's positional decode, a parser's decode). The outermost one on a thread clears the
// stream's flag first, so that a flag left by an earlier stream at the same address does
// not carry over; after it the flag tells whether that read failed.
class ReadScope {
public:
    explicit ReadScope(const google::protobuf::io::CodedInputStream* in);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
};

// Reads one envelope: its length, then within that length the type id and the record, and
// skips whatever the record did not read. Null for an unregistered type id or a failed read.
// The stream stays in step unless the envelope itself is cut or its length unreadable, which
// marks the stream failed; otherwise its flag is as it was before the call.
boost::shared_ptr<IData> readRecord(google::protobuf::io::CodedInputStream* in);

}  // namespace rqservice
