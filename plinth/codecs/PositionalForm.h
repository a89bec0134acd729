#pragma once
// The positional binary form of a record class: its own fields in ordinal order, each as
// its bare value. Members lists the class's own fields in that order.

#include "codecs/BinaryValue.h"

namespace rqservice {

template <class R, auto... Members>
struct PositionalForm {
    static int byteSize(const R& record) { return (0 + ... + valueByteSize(record.*Members)); }
    static void encode(CodedOutputStream* out, const R& record) { (encodeValue(out, record.*Members), ...); }
    // Stops at the first failed read: what follows it would be read out of step.
    static void decode(CodedInputStream* in, R& record) {
        const ReadScope scope(in);
        (decodeUnlessFailed(in, record.*Members), ...);
    }

private:
    template <class V>
    static void decodeUnlessFailed(CodedInputStream* in, V& value) {
        if (!readFailed(in)) {
            decodeValue(in, value);
        }
    }
};

}  // namespace rqservice
