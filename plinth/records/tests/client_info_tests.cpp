/*
 * Pins the two serialised forms of CClientInfo, BSON and protobuf-style binary, and its copying
 * and moving. Small helpers build a client, write it in either form and read bytes back over a
 * client that already holds values. Starting from such a client shows which members a failed or
 * partial read leaves alone.
 */
#include "BinaryBytes.h"
#include "records/CClientInfo.h"

#include <google/protobuf/io/coded_stream.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace rqservice::testing {
namespace {

using google::protobuf::io::CodedInputStream;

CClientInfo client(int id, const std::string& name) {
    CClientInfo info;
    info.m_nClientID = id;
    info.m_strUserName = name;
    return info;
}

bson::BSONObj bsonOf(const CClientInfo& info) {
    bson::BSONObjBuilder builder;
    info.appendElements(builder);
    return builder.obj();
}

std::string binaryOf(const CClientInfo& info) {
    return bytesWritten([&](google::protobuf::io::CodedOutputStream* out) { info.encode(out); });
}

// Takes the client by value and returns it, so the caller's starting values show through wherever
// decode sets nothing.
CClientInfo decoded(const std::string& data, CClientInfo info) {
    CodedInputStream in(reinterpret_cast<const std::uint8_t*>(data.data()), static_cast<int>(data.size()));
    info.decode(&in);
    return info;
}

TEST(ClientInfo, StartsWithTheNotSetIdAndNoName) {
    const CClientInfo info;
    EXPECT_EQ(info.m_nClientID, INT_MAX);
    EXPECT_EQ(info.m_strUserName, "");
}

TEST(ClientInfo, BsonFormIsTheIdAsInt32ThenTheName) {
    const bson::BSONObj written = bsonOf(CClientInfo());
    // binaryEqual compares raw bytes, so member order and BSON types count as well as the values.
    EXPECT_TRUE(written.binaryEqual(BSON("m_nClientID" << INT_MAX << "m_strUserName" << ""))) << written.toString();
    EXPECT_EQ(written.firstElement().type(), mongo::NumberInt);

    CClientInfo read;
    read.bsonValueFromObj(bsonOf(client(-5, "trader")));
    EXPECT_EQ(read.m_nClientID, -5);
    EXPECT_EQ(read.m_strUserName, "trader");
}

TEST(ClientInfo, BsonReadingCoercesTheIdAndIgnoresANameThatIsNoText) {
    struct Case {
        const char* name;
        bson::BSONObj document;
        int id;
        std::string userName;
    };
    // An id of any shown type is converted: 3.9 becomes 3, 2^32 + 5 keeps its low 32 bits and
    // gives 5, and text gives 0 rather than the old 99. A name that is not text is ignored. Keys
    // are case-sensitive, so m_nClientId matches nothing.
    const Case cases[] = {
        {"double truncated", BSON("m_nClientID" << 3.9), 3, "kept"},
        {"negative double truncated", BSON("m_nClientID" << -3.9), -3, "kept"},
        {"64-bit integer cut to its low bits", BSON("m_nClientID" << ((1LL << 32) + 5)), 5, "kept"},
        {"text id", BSON("m_nClientID" << "12"), 0, "kept"},
        {"int name", BSON("m_strUserName" << 7), 99, "kept"},
        {"name alone", BSON("m_strUserName" << "new"), 99, "new"},
        {"empty document", bson::BSONObj(), 99, "kept"},
        {"other keys", BSON("m_nClientId" << 1 << "userName" << "x"), 99, "kept"},
    };
    for (const Case& c : cases) {
        CClientInfo info = client(99, "kept");
        info.bsonValueFromObj(c.document);
        EXPECT_EQ(info.m_nClientID, c.id) << c.name;
        EXPECT_EQ(info.m_strUserName, c.userName) << c.name;
    }
}

TEST(ClientInfo, BinaryFormIsTheIdAndTheNameAsBareValues) {
    struct Case {
        const char* name;
        CClientInfo info;
        std::string expected;
    };
    // The id is a varint of 7 bits a byte. INT_MAX has 31 one bits, four full bytes and 3 bits
    // left over, 0x07. A negative id is widened to 64 bits and takes ten bytes. The name follows
    // its length, so a NUL byte inside survives.
    const Case cases[] = {
        {"default", CClientInfo(), bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00})},
        {"negative id", client(-1, "ab"),
         bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 'a', 'b'})},
        {"zero id", client(0, std::string("a\0b", 3)), bytes({0x00, 0x03, 'a', 0x00, 'b'})},
    };
    for (const Case& c : cases) {
        const std::string written = binaryOf(c.info);
        EXPECT_EQ(hex(written), hex(c.expected)) << c.name;
        EXPECT_EQ(c.info.byteSize(), static_cast<int>(c.expected.size())) << c.name;
        // Decoding over a client with other values shows that both members are really overwritten,
        // even by a zero id.
        const CClientInfo read = decoded(written, client(7, "old"));
        EXPECT_EQ(read.m_nClientID, c.info.m_nClientID) << c.name;
        EXPECT_EQ(read.m_strUserName, c.info.m_strUserName) << c.name;
    }
}

TEST(ClientInfo, BinaryReadingKeepsWhatItCannotRead) {
    struct Case {
        const char* name;
        std::string data;
        int id;
        std::string userName;
    };
    // Members are read in order and set one at a time, so a cut name still leaves the new id 5 in
    // place. In the last row 0x10 lands at bit 28, which makes 2^32, and its low 32 bits are 0.
    const Case cases[] = {
        {"empty input", "", 7, "old"},
        {"cut id", bytes({0xFF, 0xFF}), 7, "old"},
        {"no name", bytes({0x05}), 5, "old"},
        {"cut name", bytes({0x05, 0x04, 'a', 'b'}), 5, "old"},
        {"large id keeps its low bits", bytes({0x80, 0x80, 0x80, 0x80, 0x10, 0x00}), 0, ""},
    };
    for (const Case& c : cases) {
        const CClientInfo read = decoded(c.data, client(7, "old"));
        EXPECT_EQ(read.m_nClientID, c.id) << c.name;
        EXPECT_EQ(read.m_strUserName, c.userName) << c.name;
    }
}

TEST(ClientInfo, CopiesAndMovesCarryBothMembers) {
    CClientInfo source = client(3, "trader");
    CClientInfo copy(source);
    EXPECT_EQ(copy.m_nClientID, 3);
    EXPECT_EQ(copy.m_strUserName, "trader");
    CClientInfo& self = copy;
    // Self-assignment must not lose the name.
    copy = self;
    EXPECT_EQ(copy.m_strUserName, "trader");
    CClientInfo moved(std::move(source));
    EXPECT_EQ(moved.m_strUserName, "trader");
    CClientInfo assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.m_nClientID, 3);
    EXPECT_EQ(assigned.m_strUserName, "trader");
}

}  // namespace
}  // namespace rqservice::testing
