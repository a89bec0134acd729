#include "BinaryBytes.h"

#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

namespace rqservice::testing {

std::string bytesWritten(const std::function<void(google::protobuf::io::CodedOutputStream*)>& write) {
    std::string bytes;
    {
        google::protobuf::io::StringOutputStream sink(&bytes);
        google::protobuf::io::CodedOutputStream out(&sink);
        write(&out);
    }
    return bytes;
}

std::string envelopeOf(const IData& record) {
    return bytesWritten([&](google::protobuf::io::CodedOutputStream* out) { record.encode(out); });
}

}  // namespace rqservice::testing
