#pragma once
// The positional binary form of a record class: its own fields in ordinal order, each as
// its bare value. Members lists the class's own fields in that order.

#include "codecs/BinaryValue.h"

namespace rqservice {

template <class R, auto... Members>
struct PositionalForm {
    static int byteSize(const R& record) { return (0 + ... + valueByteSize(record.*Members)); }
    static void encode(CodedOutputStream* out, const R& record) { (encodeValue(out, record.*Members), ...); }
    static void decode(CodedInputStream* in, R& record) { (decodeValue(in, record.*Members), ...); }
};

}  // namespace rqservice
