/*
 * Checks the written forms of the two IT-manager records before and after their registration: BSON
 * by index key, BSON by member name, the binary envelope and the positional encoding. Small
 * helpers produce each form, and a single test compares them with exact bytes or documents, then
 * reads them back. The positional form works without descriptors, while the other three take their
 * type id and fields from them, so the unregistered checks must come before the call to
 * regist_RQServiceCommon.
 */
#include "BinaryBytes.h"
#include "records/CItManagerLoginParam.h"
#include "records/CItManagerPassword.h"
#include "registration/regist.h"

#include <google/protobuf/io/coded_stream.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <climits>

namespace rqservice::testing {
namespace {

using google::protobuf::io::CodedInputStream;

bson::BSONObj byIndexKey(const IData& record) {
    bson::BSONObjBuilder builder;
    record.appendElements_v2(builder);
    return builder.obj();
}

bson::BSONObj byMemberName(const IData& record) { return record.toBsonWithBson(); }

std::string positionalOf(const CItManagerLoginParam& record) {
    return bytesWritten([&](google::protobuf::io::CodedOutputStream* out) { record.encode(out); });
}

CItManagerLoginParam loginParam() {
    CItManagerLoginParam record;
    record.m_strUserName = "it";
    record.m_strEncryptedPassword = "e14fcd72fc01736928c70c08a0328de5";
    // Differs from the default of INT_MAX, so the sparse forms have to write this field too.
    record.m_nClientId = 0;
    record.m_strMacAddr = "00:1a";
    record.m_strVersion = "1.0";
    return record;
}

IDataPtr readEnvelope(const std::string& data) {
    // The stream reads directly from the string's buffer, which therefore has to live until
    // readRecord returns. A temporary argument does, as it lasts to the end of the caller's full
    // expression.
    CodedInputStream in(reinterpret_cast<const std::uint8_t*>(data.data()), static_cast<int>(data.size()));
    return readRecord(&in);
}

// One test, in phases: the registration is process-wide and cannot be undone.
TEST(ItManagerRecords, WriteNoFieldUntilRegisteredAndTheirFieldsAfterwards) {
    const CItManagerLoginParam filled = loginParam();
    CItManagerPassword password;
    password.m_strUserName = "it";
    password.m_strEncryptedPassword = "e14fcd72fc01736928c70c08a0328de5";

    // Unregistered: the type mark of no type, the envelope of no type.
    ASSERT_EQ(CItManagerLoginParam::CItManagerLoginParam_static, nullptr);
    for (const IData* record : {static_cast<const IData*>(&filled), static_cast<const IData*>(&password)}) {
        // Type id 0 stands for an unregistered type. No field follows even though both records are
        // filled, because there is no descriptor to list them.
        EXPECT_TRUE(byIndexKey(*record).binaryEqual(BSON("$type_v2" << 0))) << byIndexKey(*record).toString();
        EXPECT_TRUE(byMemberName(*record).binaryEqual(BSON("$type_v1" << 0))) << byMemberName(*record).toString();
        // Length 1, then type id 0 as a varint.
        EXPECT_EQ(hex(envelopeOf(*record)), "01 00");
        EXPECT_EQ(record->byteSize(), 2);
    }
    // The positional form needs no registration: string, string, int, string, string.
    const std::string positional = bytes({0x02, 'i', 't', 0x20}) + filled.m_strEncryptedPassword +
                                   bytes({0x00, 0x05, '0', '0', ':', '1', 'a', 0x03, '1', '.', '0'});
    EXPECT_EQ(hex(positionalOf(filled)), hex(positional));
    // Called on the concrete class, byteSize gives the positional size; through IData it gives the
    // size of the envelope.
    EXPECT_EQ(filled.byteSize(), static_cast<int>(positional.size()));
    CItManagerLoginParam decoded;
    CodedInputStream in(reinterpret_cast<const std::uint8_t*>(positional.data()), static_cast<int>(positional.size()));
    // Positional data carries no tags, so decode must read the fields in the order in which encode
    // wrote them.
    decoded.decode(&in);
    EXPECT_EQ(decoded.m_strEncryptedPassword, filled.m_strEncryptedPassword);
    EXPECT_EQ(decoded.m_nClientId, 0);
    EXPECT_EQ(decoded.m_strVersion, "1.0");

    EXPECT_EQ(regist_RQServiceCommon(), 0);

    // Registered: a default record leaves every field out of the sparse forms.
    const CItManagerLoginParam defaults;
    EXPECT_TRUE(byIndexKey(defaults).binaryEqual(BSON("$type_v2" << 14302))) << byIndexKey(defaults).toString();
    // Length 3, then 14302 as the varint DE 6F (0x5E + 111 * 128), then 0 bytes of fields.
    EXPECT_EQ(hex(envelopeOf(defaults)), "03 DE 6F 00");
    EXPECT_TRUE(byIndexKey(CItManagerPassword()).binaryEqual(BSON("$type_v2" << 14301)));

    // A client id of 0 is no default (that is INT_MAX): tag (3 + 63) * 8 = 528, then the value.
    CItManagerLoginParam clientZero;
    clientZero.m_nClientId = 0;
    EXPECT_TRUE(byIndexKey(clientZero).binaryEqual(BSON("$type_v2" << 14302 << "2" << 0)))
        << byIndexKey(clientZero).toString();
    // The 03 counts the bytes of the field part: tag 528 as the varint 90 04 and the value 00.
    // With the two bytes of the type id and the count itself that makes the leading length 6.
    EXPECT_EQ(hex(envelopeOf(clientZero)), "06 DE 6F 03 90 04 00");

    const bson::BSONObj members = byMemberName(filled);
    EXPECT_TRUE(members.binaryEqual(BSON("$type_v1" << 14302 << "m_strUserName" << "it" << "m_strEncryptedPassword"
                                                    << filled.m_strEncryptedPassword << "m_nClientId" << 0
                                                    << "m_strMacAddr" << "00:1a" << "m_strVersion" << "1.0")))
        << members.toString();

    // Each form reads back the record it wrote.
    for (const bson::BSONObj& document : {members, byIndexKey(filled)}) {
        // The same call takes both documents, one marked $type_v1 with member names and the other
        // $type_v2 with index keys.
        const IDataPtr parsed = TypeManager::instance()->parse(document);
        ASSERT_TRUE(parsed) << document.toString();
        EXPECT_TRUE(parsed->isEqual(&filled)) << document.toString();
    }
    const IDataPtr read = readEnvelope(envelopeOf(filled));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEqual(&filled));
    const IDataPtr readPassword = readEnvelope(envelopeOf(password));
    ASSERT_TRUE(readPassword);
    // The cast to a reference throws if the envelope produced a record of another type, so the
    // wrong type can't pass unnoticed.
    EXPECT_EQ(dynamic_cast<const CItManagerPassword&>(*readPassword).m_strEncryptedPassword,
              password.m_strEncryptedPassword);
    EXPECT_EQ(static_cast<const IData&>(filled).byteSize(), static_cast<int>(envelopeOf(filled).size()));
}

}  // namespace
}  // namespace rqservice::testing
