/*
 * Checks BSON number and string conversions, then the entry point that accepts raw bytes as a
 * document and the nesting counter. The conversion tests build documents with the library's own
 * macros and builder, and compare results case by case. The byte tests serialise a good document
 * or lay one out by hand, overwrite size fields or single bytes, and check what is accepted.
 * Accepted documents view the caller's buffer, so the byte strings must outlive them.
 */
#include <bsoncompat/bson.h>
#include <bsoncompat/peer.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

struct NumberCase {
    const char* name;
    bson::bo document;
    int asInt;
    long long asLong;
};

// The overload taken decides the stored BSON type: a double, an int64 for LL literals, or an
// int32.
bson::bo single(double value) { return BSON("v" << value); }
bson::bo single(long long value) { return BSON("v" << value); }
bson::bo single(int value) { return BSON("v" << value); }

TEST(BsonCompat, NumberConversionsAreDefinedForEveryInput) {
    // An int64 keeps its low 32 bits as an int, so 2^32+1 gives 1. Doubles drop their fraction,
    // and NaN or anything out of range gives the minimum of the result type: 2^31 gives INT_MIN as
    // an int but stays exact as a long long. Strings and bools give 0.
    const NumberCase cases[] = {
        {"int64 2^32+1", single(4294967297LL), 1, 4294967297LL},
        {"int64 -1", single(-1LL), -1, -1},
        {"double 2.9", single(2.9), 2, 2},
        {"double -12.9", single(-12.9), -12, -12},
        {"double NaN", single(std::nan("")), INT_MIN, LLONG_MIN},
        {"double 1e20", single(1e20), INT_MIN, LLONG_MIN},
        {"double -1e20", single(-1e20), INT_MIN, LLONG_MIN},
        {"double 2^31", single(2147483648.0), INT_MIN, 2147483648LL},
        {"double just below 2^31", single(2147483647.5), INT_MAX, 2147483647LL},
        {"double 2^63", single(9223372036854775808.0), INT_MIN, LLONG_MIN},
        {"int32 -7", single(-7), -7, -7},
        {"string", BSON("v" << "5"), 0, 0},
        {"bool", BSON("v" << true), 0, 0},
    };
    for (const NumberCase& c : cases) {
        const bson::be element = c.document["v"];
        EXPECT_EQ(bson::numberInt(element), c.asInt) << c.name;
        EXPECT_EQ(bson::numberLong(element), c.asLong) << c.name;
    }
    EXPECT_EQ(bson::numberDouble(single(3LL)["v"]), 3.0);
    EXPECT_EQ(bson::numberDouble(BSON("v" << true)["v"]), 0.0);
}

TEST(BsonCompat, StringValueStopsAtTheFirstNul) {
    bson::bob builder;
    // The explicit length 5 keeps the bytes after the NUL; a bare literal would end at "ab".
    builder.append("s", std::string("ab\0cd", 5));
    builder.append("plain", "text");
    builder.append("empty", "");
    const bson::bo document = builder.obj();
    EXPECT_EQ(document["s"].String().size(), 5u);
    EXPECT_EQ(bson::stringValue(document["s"]), "ab");
    EXPECT_EQ(bson::stringValue(document["plain"]), "text");
    EXPECT_EQ(bson::stringValue(document["empty"]), "");
}

TEST(BsonCompat, LibraryAssertionsCarryTheirCode) {
    const bson::bo document = BSON("v" << 7);
    try {
        document["v"].Obj();
        FAIL() << "Obj() of an int32 must throw";
    } catch (const bson::assertion& error) {
        EXPECT_EQ(error.getCode(), 10065);
    }
}

std::string bytesOf(const bson::bo& document) { return std::string(document.objdata(), document.objsize()); }

// Overwrites four bytes in place, so at + 4 must not pass the end. BSON sizes are little-endian
// and the value is copied in host order.
void putSize(std::string& bytes, std::size_t at, std::int64_t size) {
    const auto value = static_cast<std::int32_t>(size);
    std::memcpy(&bytes[at], &value, sizeof value);
}

TEST(PeerDocuments, OnlyExactlyFramedValidDocumentsAreTaken) {
    const std::string valid = bytesOf(BSON("a" << 1 << "s" << "text" << "d" << BSON("x" << 2.5)));
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
        bool taken;
    };
    // The valid document has 43 bytes: the int32 element fills 4 to 10, the string's length field
    // sits at 14, and the 16-byte embedded document starts at 26, just before the final 0.
    const Case cases[] = {
        {"valid", [](std::string&) {}, true},
        {"empty document", [](std::string& b) { b = bytesOf(bson::bo()); }, true},
        {"shorter than 5 bytes", [](std::string& b) { b = std::string("\x04\0\0\0", 4); }, false},
        {"leading size above the length", [](std::string& b) { putSize(b, 0, b.size() + 1); }, false},
        {"leading size below the length", [](std::string& b) { b.push_back('\0'); }, false},
        {"negative leading size", [](std::string& b) { putSize(b, 0, -1); }, false},
        {"last byte not 0", [](std::string& b) { b.back() = 1; }, false},
        {"unknown element type", [](std::string& b) { b[4] = 0x55; }, false},
        {"string length beyond the document", [](std::string& b) { putSize(b, 4 + 1 + 2 + 4 + 1 + 2, 1000); }, false},
        {"embedded size beyond its parent",
         [](std::string& b) { putSize(b, b.size() - 1 - 16, 1000); }, false},
        {"larger than 16 MB + 16 KB",
         [](std::string& b) {
             b.assign(bson::maxDocumentSize + 1, '\0');
             // The prefix matches the real length, so a framing mismatch cannot be what refuses
             // this case.
             putSize(b, 0, b.size());
         },
         false},
    };
    for (const Case& c : cases) {
        std::string bytes = valid;
        c.spoil(bytes);
        const std::optional<bson::BSONObj> document = bson::documentFromBytes(bytes.data(), bytes.size());
        EXPECT_EQ(document.has_value(), c.taken) << c.name;
        if (document) {
            EXPECT_EQ(document->objdata(), bytes.data()) << c.name << ": the caller's bytes, not a copy";
        }
    }
    EXPECT_FALSE(bson::documentFromBytes(nullptr, 5));
}

TEST(PeerDocuments, NestingDepthIsCountedWithoutRecursion) {
    EXPECT_EQ(bson::nestingDepth(bson::bo(), 100), 1);
    // Arrays count as levels too: the root, b, the array c and the object in it make 4.
    EXPECT_EQ(bson::nestingDepth(BSON("a" << 1 << "b" << BSON("c" << BSON_ARRAY(1 << BSON("d" << 1)))), 100), 4);
    bson::BSONObjBuilder scoped;
    scoped.appendCodeWScope("f", "return x;", BSON("x" << BSON("y" << 1)));
    // A code scope counts as a level: root, scope, then y.
    EXPECT_EQ(bson::nestingDepth(scoped.obj(), 100), 3);

    // Two million levels of {"a": ...}, 8 bytes each; the walk stops past the limit.
    const std::size_t levels = 2'000'000;
    std::string bytes(5 + 8 * (levels - 1), '\0');
    for (std::size_t level = 0; level < levels; ++level) {
        // Each level puts 7 bytes in front (size, type, "a" and its NUL) and one terminator
        // behind, already zero from the fill. With 3 levels the sizes are 21, 13 and 5, at offsets
        // 0, 7 and 14.
        putSize(bytes, 7 * level, static_cast<std::int64_t>(5 + 8 * (levels - 1 - level)));
        if (level + 1 < levels) {
            bytes[7 * level + 4] = 0x03;
            bytes[7 * level + 5] = 'a';
        }
    }
    const std::optional<bson::BSONObj> deep = bson::documentFromBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(deep) << "the library validates deep documents";
    // Past the limit the answer is limit + 1, not the true depth.
    EXPECT_EQ(bson::nestingDepth(*deep, 100), 101);
    EXPECT_EQ(bson::nestingDepth(*deep, static_cast<int>(levels) + 5), static_cast<int>(levels));
}

}  // namespace
