/*
 * Writes, measures and reads single values in a protobuf-style binary form: varints for integers,
 * eight fixed bytes for doubles, and a length before strings and BSON documents. Each
 * valueByteSize must agree with the encodeValue of the same type, since a size computed beforehand
 * has to match the bytes written. Failed reads are reported by marking the stream, not by a return
 * value, except in decodeCount, which does both.
 */
#include "codecs/BinaryValue.h"

#include <bsoncompat/peer.h>

#include <bit>
#include <optional>

namespace rqservice {

namespace {

// The envelope a null IDataPtr element is written as: length 1, type id 0 (no type).
constexpr std::uint8_t emptyEnvelope[] = {0x01, 0x00};

// Reads into a temporary, so a failed read marks the stream and leaves value as it was.
template <class T, class Read>
void readOrMark(CodedInputStream* in, T& value, Read read) {
    T read_value{};
    if (read(read_value)) {
        value = read_value;
    } else {
        markReadFailed(in);
    }
}

}  // namespace

// A negative int is sign-extended to 64 bits when written, and such a varint takes ten bytes: -1
// needs 10, while 300 needs 2.
int varintSizeSigned(int value) { return value < 0 ? 10 : varintSizeUnsigned(static_cast<std::uint32_t>(value)); }

int varintSizeUnsigned(std::uint32_t value) { return static_cast<int>(CodedOutputStream::VarintSize32(value)); }

// The returned flag lets a caller stop before it loops over a count that was not read.
bool decodeCount(CodedInputStream* in, std::uint32_t& count) {
    if (in->ReadVarint32(&count)) {
        return true;
    }
    markReadFailed(in);
    return false;
}

void encodeValue(CodedOutputStream* out, bool value) { out->WriteVarint32(value ? 1 : 0); }

// Sign extension gives an int the same bytes as the equal long long, negative values included.
void encodeValue(CodedOutputStream* out, int value) { out->WriteVarint32SignExtended(value); }

void encodeValue(CodedOutputStream* out, long long value) { out->WriteVarint64(static_cast<std::uint64_t>(value)); }

// The bit pattern is written unchanged, so NaN payloads and negative zero are kept.
void encodeValue(CodedOutputStream* out, double value) { out->WriteLittleEndian64(std::bit_cast<std::uint64_t>(value)); }

// The prefix counts bytes, not characters.
void encodeValue(CodedOutputStream* out, const std::string& value) {
    out->WriteVarint32(static_cast<std::uint32_t>(value.size()));
    out->WriteString(value);
}

void encodeValue(CodedOutputStream* out, const bson::bo& value) {
    out->WriteVarint32(static_cast<std::uint32_t>(value.objsize()));
    out->WriteRaw(value.objdata(), value.objsize());
}

void encodeValue(CodedOutputStream* out, const IDataPtr& value) {
    if (value) {
        value->encode(out);
    } else {
        out->WriteRaw(emptyEnvelope, sizeof emptyEnvelope);
    }
}

// Both 0 and 1 fit in a one-byte varint.
int valueByteSize(bool) { return 1; }

int valueByteSize(int value) { return varintSizeSigned(value); }

int valueByteSize(long long value) {
    return static_cast<int>(CodedOutputStream::VarintSize64(static_cast<std::uint64_t>(value)));
}

int valueByteSize(double) { return 8; }

int valueByteSize(const std::string& value) {
    // "abc" takes one byte for the length and three for the text, 4 in all.
    return varintSizeUnsigned(static_cast<std::uint32_t>(value.size())) + static_cast<int>(value.size());
}

int valueByteSize(const bson::bo& value) { return varintSizeSigned(value.objsize()) + value.objsize(); }

int valueByteSize(const IDataPtr& value) {
    // A null pointer still takes the two bytes of the empty envelope.
    return value ? value->byteSize() : static_cast<int>(sizeof emptyEnvelope);
}

void decodeValue(CodedInputStream* in, bool& value) {
    readOrMark(in, value, [&](bool& read) {
        std::uint64_t raw = 0;
        const bool ok = in->ReadVarint64(&raw);
        // Any non-zero varint is read as true, not just the 1 that encodeValue writes.
        read = raw != 0;
        return ok;
    });
}

void decodeValue(CodedInputStream* in, int& value) {
    readOrMark(in, value, [&](int& read) {
        std::uint64_t raw = 0;
        const bool ok = in->ReadVarint64(&raw);
        // The varint is read in full, since a negative int fills ten bytes, and the low 32 bits
        // are kept: for -1 all 64 bits are set and the low half is -1 again.
        read = static_cast<int>(static_cast<std::uint32_t>(raw));
        return ok;
    });
}

void decodeValue(CodedInputStream* in, long long& value) {
    readOrMark(in, value, [&](long long& read) {
        std::uint64_t raw = 0;
        const bool ok = in->ReadVarint64(&raw);
        read = static_cast<long long>(raw);
        return ok;
    });
}

void decodeValue(CodedInputStream* in, double& value) {
    readOrMark(in, value, [&](double& read) {
        std::uint64_t raw = 0;
        const bool ok = in->ReadLittleEndian64(&raw);
        read = std::bit_cast<double>(raw);
        return ok;
    });
}

void decodeValue(CodedInputStream* in, std::string& value) {
    std::uint32_t length = 0;
    std::string read;
    // ReadString takes an int, so a length above INT32_MAX is refused before the cast could turn
    // it negative.
    if (in->ReadVarint32(&length) && length <= static_cast<std::uint32_t>(INT32_MAX) &&
        in->ReadString(&read, static_cast<int>(length))) {
        value.swap(read);
    } else {
        markReadFailed(in);
    }
}

void decodeValue(CodedInputStream* in, bson::bo& value) {
    std::uint32_t length = 0;
    std::string bytes;
    // Five bytes is the smallest BSON document, a four-byte length and the terminator. A length
    // beyond the current limit is refused before the read; BytesUntilLimit is negative when no
    // limit is set, and that check is then skipped.
    if (!in->ReadVarint32(&length) || length < 5 || length > bson::maxDocumentSize ||
        (in->BytesUntilLimit() >= 0 && length > static_cast<std::uint32_t>(in->BytesUntilLimit())) ||
        !in->ReadString(&bytes, static_cast<int>(length))) {
        markReadFailed(in);
        return;
    }
    const std::optional<bson::BSONObj> document = bson::documentFromBytes(bytes.data(), bytes.size());
    // The right length alone is not enough: bytes that form no document, or one nested too deeply,
    // also mark the stream and leave value unchanged.
    if (!document || nestsTooDeep(*document)) {
        markReadFailed(in);
        return;
    }
    // Copied because the bytes it was parsed from are local to this call.
    value = document->copy();
}

// Assigns whatever readRecord returns, so unlike in the other overloads the old value is not kept.
void decodeValue(CodedInputStream* in, IDataPtr& value) { value = readRecord(in); }

}  // namespace rqservice
