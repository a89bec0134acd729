#include <bsoncompat/bson.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

struct NumberCase {
    const char* name;
    bson::bo document;
    int asInt;
    long long asLong;
};

bson::bo single(double value) { return BSON("v" << value); }
bson::bo single(long long value) { return BSON("v" << value); }
bson::bo single(int value) { return BSON("v" << value); }

TEST(BsonCompat, NumberConversionsAreDefinedForEveryInput) {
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

}  // namespace
