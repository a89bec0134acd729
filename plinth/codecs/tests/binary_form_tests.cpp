/*
 * Checks the two binary forms of the catalogue's records, the bare positional form and the
 * envelope of tagged fields, byte for byte, by round trip and on cut or malformed input. Small
 * helpers turn records and values into bytes, and readFrom hands bytes back to a reader over a
 * stream with or without a limit. Small cases spell out the expected bytes; for the whole
 * catalogue, records filled from fixed seeds are compared by content. A read is judged by the
 * stream's failure flag together with what the target holds afterwards. The fixture registers the
 * record types once, before the first test body runs.
 */
#include "BinaryBytes.h"
#include "CatalogueIndex.h"
#include "RecordSamples.h"
#include "codecs/BinaryValue.h"
#include "records/CAccountInfoParsers.h"
#include "records/CStockInfoParsers.h"
#include "records/Records.h"
#include "registration/regist.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <functional>
#include <set>

namespace rqservice::testing {
namespace {

using google::protobuf::io::ArrayInputStream;

// The tests look record types up by id or class name and read records back through readRecord, so
// the registration has to be done before a body runs. It is suite-wide rather than per test.
class BinaryForms : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        regist_StructsBase();
        regist_RQServiceCommon();
    }
};

// The catalogue entry is chosen by the record's own descriptor, so a record held through IDataPtr
// is written as the class it really is. The form has no type id and no field tags: a reader must
// already know the class.
std::string positionalOf(const IData& record) {
    const CatalogueClass& entry = catalogueClass(record.getStructDes()->className());
    return bytesWritten([&](CodedOutputStream* out) { entry.positionalEncode(record, out); });
}

// Reads the bytes through a flat buffer, whose stream has a limit, or through a stream of
// small blocks, which has none (BytesUntilLimit() is -1). The value readers that the tests
// call directly open no read of their own, so the new stream starts with its flag cleared.
enum class Stream { Limited, Unlimited };
// The two streams differ in what a reader can know beforehand. With a limit it can compare a
// length or count with the bytes left; without one it learns that the input is short when a read
// fails. Tests of hostile lengths and counts therefore loop over both.
constexpr Stream bothStreams[] = {Stream::Limited, Stream::Unlimited};

const char* nameOf(Stream stream) { return stream == Stream::Limited ? "limited stream" : "unlimited stream"; }

// The stream reads the caller's string in place, so data must stay alive until read returns. An
// ASSERT inside the read callback ends the callback alone, not the test that called readFrom.
void readFrom(const std::string& data, Stream stream, const std::function<void(CodedInputStream*)>& read) {
    const auto* buffer = reinterpret_cast<const std::uint8_t*>(data.data());
    if (stream == Stream::Limited) {
        CodedInputStream in(buffer, static_cast<int>(data.size()));
        clearReadFailed(&in);
        read(&in);
    } else {
        // Blocks of 7 bytes are shorter than a double (8 bytes) or a negative int (a 10-byte
        // varint), so such values must be put together across block borders.
        ArrayInputStream source(buffer, static_cast<int>(data.size()), 7);
        CodedInputStream in(&source);
        // If this fails, readFrom returns without calling read, because a stream with a limit
        // would not exercise the path this branch is for.
        ASSERT_EQ(in.BytesUntilLimit(), -1);
        clearReadFailed(&in);
        read(&in);
    }
}

// The parser belongs to the field's descriptor and is shared with other users of the class, so
// tests must not change its settings. withFlagClear makes a parser of its own for that reason.
IFieldParse* parserOf(const IData& record, int fieldId) { return record.getFieldDes().at(fieldId)->parser(); }

// The result is the tag followed by the value, or an empty string when the field holds its default
// and is left out.
std::string taggedOf(const IFieldParse& parser, const IData& record) {
    return bytesWritten([&](CodedOutputStream* out) { parser.encode(out, &record); });
}

// The size of one field's value in the binary forms.
int valueSizeOf(const IData& record, const FieldDes& field) {
    // visitMember passes the member with its real type, which selects the valueByteSize overload;
    // an enum arrives as an int. There is no tag in this size, so the sizes of a record's own
    // fields add up to its positional form.
    return visitMember(record, field, [](const auto& value) { return valueByteSize(value); });
}

// The fields a class's positional form carries: those it declares itself, in ordinal order.
std::vector<const FieldDes*> ownFields(const IData& record) {
    // Inherited fields are filtered out by the type that declares them: a CL2PriceData yields its
    // own 20 and none of those from CPriceData. The order matters, since callers add up value
    // sizes in it to find where each field starts and ends in the form.
    std::vector<const FieldDes*> fields;
    for (const auto& [id, field] : record.getFieldDes()) {
        if (field->declaringTypeId() == record.getStructDes()->typeId()) {
            fields.push_back(field);
        }
    }
    return fields;
}

// Null record pointers and null vector entries wherever the record and its held records
// have room for them.
void putNulls(IData& record);

// The fallback for members that can't hold a null, such as numbers, strings and documents: it
// leaves them as they are. The more specialised overloads below win for pointers and for vectors
// of records.
template <class T>
void putNullsIn(T&) {}
// The pointer is cleared whatever it holds, so a set and an unset record pointer end up the same
// and the writer has to supply the default record.
template <class R>
void putNullsIn(boost::shared_ptr<R>& pointer) {
    pointer.reset();
}
// A null goes at both ends, so a writer that skips nulls must leave out a leading and a trailing
// one and lower its count to match.
void putNullsIn(std::vector<CAccountInfoPtr>& accounts) {
    accounts.insert(accounts.begin(), CAccountInfoPtr());
    accounts.push_back(CAccountInfoPtr());
}
// Held records are changed in place through their pointers, and the recursion reaches the records
// nested inside them. The null is appended after the loop; the check inside it covers nulls that
// were already there.
void putNullsIn(std::vector<IDataPtr>& records) {
    for (const IDataPtr& element : records) {
        if (element) {
            putNulls(*element);
        }
    }
    records.push_back(IDataPtr());
}
// These records are held by value, so no entry can be null; the nulls go into the pointers inside
// each one.
void putNullsIn(std::vector<CCodeOrderParam>& params) {
    for (CCodeOrderParam& param : params) {
        putNulls(param);
    }
}

// Works together with the vector overloads above, which call back into it for nested records. It
// alters the record it is given, so a caller that wants the unaltered record checked must do that
// first.
void putNulls(IData& record) {
    for (const auto& [id, field] : record.getFieldDes()) {
        visitMember(record, *field, [](auto& value) { putNullsIn(value); });
    }
}

// What a writer wrote and its size rule said, against the bytes expected.
struct BytesCase {
    // The name is a borrowed pointer, which suits the string literals passed here; a temporary
    // string's c_str() would dangle.
    const char* name;
    std::string written;
    int size;
    std::string expected;
};

// The size is compared with the expected bytes, not with the written ones, so a writer and a size
// rule that are wrong in the same way still fail. Hex text keeps unprintable bytes readable in the
// failure message.
void expectBytes(const std::vector<BytesCase>& cases) {
    for (const BytesCase& c : cases) {
        EXPECT_EQ(hex(c.written), hex(c.expected)) << c.name;
        EXPECT_EQ(c.size, static_cast<int>(c.expected.size())) << c.name;
    }
}

// The writer and the size rule run on the same value independently of each other, and the expected
// bytes come from the caller.
template <class V>
BytesCase valueCase(const char* name, const V& value, const std::string& expected) {
    return {name, bytesWritten([&](CodedOutputStream* out) { encodeValue(out, value); }), valueByteSize(value), expected};
}

// The cases sit where an encoding changes length or shape. 127 fits in one byte (7F) and 128 needs
// two (80 01). A negative int is sign-extended to 64 bits first, so -1 takes ten bytes where
// INT_MAX takes five.
TEST_F(BinaryForms, ValuesAreWrittenAndSizedByteForByte) {
    CMdlTradeType zeros;
    // Containers start with a count, and maps follow in key order: {b:1, a:2} gives 02, then 01 61
    // 02 for a, then 01 62 01 for b. A document is framed by its length although it carries its
    // own size too, so the empty one is 05 followed by its five bytes.
    expectBytes({
        valueCase("int -1", -1, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})),
        valueCase("smallest int", INT_MIN, bytes({0x80, 0x80, 0x80, 0x80, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})),
        valueCase("largest int", INT_MAX, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07})),
        valueCase("int 127", 127, bytes({0x7F})),
        valueCase("int 128", 128, bytes({0x80, 0x01})),
        valueCase("largest long long", LLONG_MAX, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})),
        valueCase("long long -2", -2LL, bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})),
        valueCase("double 1.0", 1.0, bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F})),
        valueCase("largest double", DBL_MAX, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0x7F})),
        valueCase("true", true, bytes({0x01})),
        valueCase("false", false, bytes({0x00})),
        valueCase("empty string", std::string(), bytes({0x00})),
        valueCase("empty vector", std::vector<std::string>(), bytes({0x00})),
        valueCase("empty map", std::map<std::string, int>(), bytes({0x00})),
        valueCase("map {b:1, a:2}", std::map<std::string, int>{{"b", 1}, {"a", 2}},
                  bytes({0x02, 0x01, 0x61, 0x02, 0x01, 0x62, 0x01})),
        valueCase("empty document", bson::bo(), bytes({0x05, 0x05, 0x00, 0x00, 0x00, 0x00})),
        valueCase("default CStockInfo", CStockInfo(), bytes({0x00, 0x00, 0x00, 0x00})),
        valueCase("CMdlTradeType of zeros", zeros, std::string(17, '\0')),
        valueCase("128-byte string", std::string(128, 'x'), bytes({0x80, 0x01}) + std::string(128, 'x')),
    });
}

// Readers accept more than the writers produce. FF FF FF FF 0F is 4294967295, a five-byte spelling
// whose low 32 bits are the same as those of the ten-byte -1, and both read as -1.
TEST_F(BinaryForms, ValuesReadBackAsTheirReadersSay) {
    const auto readInt = [](const std::string& data) {
        int value = 0;
        readFrom(data, Stream::Limited, [&](CodedInputStream* in) { decodeValue(in, value); });
        return value;
    };
    const auto readBool = [](const std::string& data) {
        bool value = false;
        readFrom(data, Stream::Limited, [&](CodedInputStream* in) { decodeValue(in, value); });
        return value;
    };
    EXPECT_EQ(readInt(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})), -1);
    EXPECT_EQ(readInt(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})), -1) << "the low 32 bits of the varint";
    EXPECT_TRUE(readBool(bytes({0x02})));
    // 80 01 is 128, whose low seven bits are zero. A reader that looked at those bits alone would
    // return false, so the whole varint has to be tested against zero.
    EXPECT_TRUE(readBool(bytes({0x80, 0x01})));
    EXPECT_FALSE(readBool(bytes({0x00})));
}

// Uses the registered parser with its tag as it stands. An empty expected string means that the
// field is left out, and protoByteSize must then return 0 as well.
BytesCase taggedCase(const char* name, const IData& record, int fieldId, const std::string& expected) {
    const IFieldParse* parser = parserOf(record, fieldId);
    return {name, taggedOf(*parser, record), parser->protoByteSize(&record), expected};
}

// A parser of its own with the tag flag clear, so that the registered ones keep theirs.
template <class Parser>
BytesCase withFlagClear(const char* name, const IData& record, const std::string& expected) {
    // The flag is set before makeTag so that the tag is built from it. In the cases below,
    // clearing it lowers the field number by 62: m_nPlatformID goes from 88 04 (520, field 65,
    // varint) to 18 (24, field 3, varint).
    Parser parser;
    parser.setTagFlag(false);
    parser.makeTag();
    return {name, taggedOf(parser, record), parser.protoByteSize(&record), expected};
}

// A field is left out when it equals its own default, not when it is zero: m_bEnable false is
// written as C8 05 00, while an untouched m_bEnable gives nothing.
TEST_F(BinaryForms, TaggedFieldsAreWrittenAndSizedByteForByte) {
    CAccountInfo account;
    account.m_nPlatformID = 5;
    account.m_nBrokerType = -1;
    account.m_bEnable = false;
    account.m_strApiType = "";
    // One empty string is still one entry, so the vector differs from its empty default and is
    // written as count 1 followed by length 0.
    account.m_addresses = {""};
    CAccountInfo brokerSmall;
    brokerSmall.m_nBrokerType = 127;
    CAccountInfo brokerLarge;
    brokerLarge.m_nBrokerType = 128;
    const CAccountInfo defaults;
    CStockInfo stock;
    stock.m_strCode = "abc";
    CStockInfo longCode;
    longCode.m_strCode = std::string(128, 'c');
    CPriceData price;
    price.m_dLastPrice = 1.5;
    CPriceData nearDefault;
    nearDefault.m_dLastPrice = DBL_MAX - 1e-9;
    CCodeOrderParam param;
    param.m_stock = stock;
    // A pointer to a default record is not the same as a null pointer here: the first is written
    // as tag and record, the second is left out.
    param.m_account = boost::make_shared<CAccountInfo>();
    param.m_nNum = -1;

    // A tag is the field number times 8 plus the wire type, as a varint: 92 04 is 530, so field
    // 66, wire type 2. For vectors and records, wire type 2 isn't followed by a byte length. After
    // AA 04, m_stock goes straight into its positional form, 00 00 03 61 62 63 00, so a reader
    // that doesn't know the field can't skip it by length.
    expectBytes({
        taggedCase("m_nPlatformID 5", account, CAccountInfo::ITEM_m_nPlatformID, bytes({0x88, 0x04, 0x05})),
        withFlagClear<CAccountInfo_m_nPlatformID>("m_nPlatformID 5, flag clear", account, bytes({0x18, 0x05})),
        taggedCase("m_nPlatformID at its default", defaults, CAccountInfo::ITEM_m_nPlatformID, ""),
        taggedCase("m_nBrokerType -1", account, CAccountInfo::ITEM_m_nBrokerType,
                   bytes({0x80, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})),
        taggedCase("m_nBrokerType 127", brokerSmall, CAccountInfo::ITEM_m_nBrokerType, bytes({0x80, 0x04, 0x7F})),
        taggedCase("m_nBrokerType 128", brokerLarge, CAccountInfo::ITEM_m_nBrokerType,
                   bytes({0x80, 0x04, 0x80, 0x01})),
        taggedCase("m_bEnable false", account, CAccountInfo::ITEM_m_bEnable, bytes({0xC8, 0x05, 0x00})),
        withFlagClear<CAccountInfo_m_bEnable>("m_bEnable false, flag clear", account, bytes({0xD8, 0x01, 0x00})),
        taggedCase("m_bEnable at its default", defaults, CAccountInfo::ITEM_m_bEnable, ""),
        taggedCase("m_strApiType empty", account, CAccountInfo::ITEM_m_strApiType, bytes({0x92, 0x04, 0x00})),
        taggedCase("m_strApiType CTP", defaults, CAccountInfo::ITEM_m_strApiType, ""),
        taggedCase("m_addresses with one empty string", account, CAccountInfo::ITEM_m_addresses,
                   bytes({0xEA, 0x04, 0x01, 0x00})),
        withFlagClear<CAccountInfo_m_addresses>("m_addresses, flag clear", account, bytes({0x7A, 0x01, 0x00})),
        taggedCase("m_addresses empty", defaults, CAccountInfo::ITEM_m_addresses, ""),
        taggedCase("m_strCode abc", stock, CStockInfo::ITEM_m_strCode, bytes({0x92, 0x04, 0x03, 0x61, 0x62, 0x63})),
        withFlagClear<CStockInfo_m_strCode>("m_strCode abc, flag clear", stock,
                                            bytes({0x22, 0x03, 0x61, 0x62, 0x63})),
        taggedCase("m_strCode of 128 bytes", longCode, CStockInfo::ITEM_m_strCode,
                   bytes({0x92, 0x04, 0x80, 0x01}) + std::string(128, 'c')),
        taggedCase("m_dLastPrice 1.5", price, CPriceData::ITEM_m_dLastPrice,
                   bytes({0xB1, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F})),
        taggedCase("m_dLastPrice within 1e-8 of its default", nearDefault, CPriceData::ITEM_m_dLastPrice, ""),
        taggedCase("m_stock", param, CCodeOrderParam::ITEM_m_stock,
                   bytes({0xAA, 0x04, 0x00, 0x00, 0x03, 0x61, 0x62, 0x63, 0x00})),
        taggedCase("m_account a default record", param, CCodeOrderParam::ITEM_m_account,
                   bytes({0x82, 0x04}) + positionalOf(defaults)),
        taggedCase("m_account null", CCodeOrderParam(), CCodeOrderParam::ITEM_m_account, ""),
        taggedCase("m_nNum -1", param, CCodeOrderParam::ITEM_m_nNum,
                   bytes({0xE0, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})),
    });
}

// Each class is checked once with defaults and, for 16 seeds, both as filled and with nulls put
// in, which makes 33 records a class. Writers and size rules must agree on all of them, since
// lengths are written ahead of the bytes they cover.
TEST_F(BinaryForms, SizesEqualTheBytesWrittenForEveryClassAndEveryParser) {
    std::set<const IFieldParse*> parsers;
    std::set<const IFieldParse*> written;
    const auto check = [&](const CatalogueClass& entry, const IData& record, const std::string& sample) {
        const std::string where = std::string(entry.className) + " " + sample;
        EXPECT_EQ(static_cast<int>(positionalOf(record).size()), entry.positionalSize(record))
            << where << ": positional form";
        // Called through IData, byteSize gives the size of the envelope. Called on a concrete
        // type, as on the CCodeOrderParam in the null pointer test, it gives that of the
        // positional form. The static type of the expression decides which one is compared.
        EXPECT_EQ(static_cast<int>(envelopeOf(record).size()), record.byteSize()) << where << ": envelope";
        for (const auto& [id, field] : record.getFieldDes()) {
            const IFieldParse* parser = field->parser();
            const int size = parser->protoByteSize(&record);
            EXPECT_EQ(static_cast<int>(taggedOf(*parser, record).size()), size)
                << where << ": tagged field " << field->memberName();
            parsers.insert(parser);
            // A left-out field compares 0 with 0, which says little about its parser. This set
            // records the parsers that have produced bytes at least once.
            if (size > 0) {
                written.insert(parser);
            }
        }
    };
    for (const CatalogueClass& entry : catalogueClasses()) {
        check(entry, *TypeManager::instance()->create(entry.typeId), "default");
        for (unsigned sample = 0; sample < 16; ++sample) {
            // The seed depends on the sample and the type id alone, for instance 7919 + 501 for
            // sample 1 of type 501, so a failure comes back on the next run and can be traced to
            // its record.
            RecordFiller filler(sample * 7919u + static_cast<unsigned>(entry.typeId));
            const IDataPtr record = filler.make(entry.typeId, 2);
            check(entry, *record, "sample " + std::to_string(sample));
            // The nulls overwrite the filled record, so the check of the record as filled has to
            // come before this.
            putNulls(*record);
            check(entry, *record, "sample " + std::to_string(sample) + " with nulls");
        }
    }
    // Both counts are tied to the catalogue and have to be updated when a field is added or
    // removed. If only the second one falls short, some parser met nothing but defaults in the
    // samples.
    EXPECT_EQ(parsers.size(), 446u);
    EXPECT_EQ(written.size(), 446u) << "every parser sized a field it writes";
}

// Writes each record once in both forms and reads each form over both streams. Besides the
// content, the final position must equal the length of the input: a reader that stops early or
// runs over would put whatever follows out of step.
TEST_F(BinaryForms, RandomRecordsRoundTripThroughThePositionalFormAndTheEnvelope) {
    for (const CatalogueClass& entry : catalogueClasses()) {
        for (unsigned sample = 0; sample < 4; ++sample) {
            RecordFiller filler(sample * 104729u + static_cast<unsigned>(entry.typeId));
            const IDataPtr record = filler.make(entry.typeId, 2);
            const std::string positional = positionalOf(*record);
            const std::string envelope = envelopeOf(*record);
            for (const Stream stream : bothStreams) {
                const std::string where =
                    std::string(entry.className) + " sample " + std::to_string(sample) + ", " + nameOf(stream);
                const IDataPtr target = TypeManager::instance()->create(entry.typeId);
                // The fields the form does not carry (a parent's) are taken over beforehand.
                for (const auto& [id, field] : record->getFieldDes()) {
                    // Without this step the target would keep default values in its inherited
                    // fields, and the comparison would report differences that the positional form
                    // can't avoid. The envelope needs no such help, and its record is compared as
                    // read.
                    if (field->declaringTypeId() != entry.typeId) {
                        field->parser()->assign(target.get(), record.get());
                    }
                }
                readFrom(positional, stream, [&](CodedInputStream* in) {
                    entry.positionalDecode(*target, in);
                    EXPECT_FALSE(readFailed(in)) << where;
                    EXPECT_EQ(in->CurrentPosition(), static_cast<int>(positional.size())) << where;
                });
                EXPECT_EQ(contentDifference(*record, *target), "") << where << ": positional form";

                readFrom(envelope, stream, [&](CodedInputStream* in) {
                    const IDataPtr read = readRecord(in);
                    EXPECT_FALSE(readFailed(in)) << where;
                    EXPECT_EQ(in->CurrentPosition(), static_cast<int>(envelope.size())) << where;
                    ASSERT_TRUE(read) << where;
                    EXPECT_EQ(contentDifference(*record, *read), "") << where << ": envelope";
                });
            }
        }
    }
}

// Covers three treatments of null: a record pointer in a positional form becomes a default record,
// a null account is dropped from its vector, and a null IDataPtr entry is kept as null. A round
// trip therefore doesn't give the first two back as they were.
TEST_F(BinaryForms, NullPointersAreWrittenAsDefaultRecordsAndNullEntriesKeepTheStreamInStep) {
    const CAccountInfo defaultAccount;
    const CCodeOrderParam param;
    const std::string form = positionalOf(param);
    EXPECT_EQ(static_cast<int>(form.size()), param.byteSize());
    // m_account comes first in the positional form, so the form of a null one must start with
    // exactly the bytes of a default CAccountInfo.
    EXPECT_EQ(hex(form.substr(0, positionalOf(defaultAccount).size())), hex(positionalOf(defaultAccount)));
    CCodeOrderParam readBack;
    readFrom(form, Stream::Limited, [&](CodedInputStream* in) {
        readBack.decode(in);
        EXPECT_FALSE(readFailed(in));
        EXPECT_EQ(in->CurrentPosition(), static_cast<int>(form.size()));
    });
    ASSERT_TRUE(readBack.m_account);
    EXPECT_EQ(contentDifference(defaultAccount, *readBack.m_account), "");

    // Inside the envelope a null pointer field holds its default and is left out, while one
    // inside a held record is a default record.
    CCodeOrderParamList list;
    list.m_params = {param};
    readFrom(envelopeOf(list), Stream::Unlimited, [&](CodedInputStream* in) {
        const auto read = boost::dynamic_pointer_cast<CCodeOrderParamList>(readRecord(in));
        ASSERT_TRUE(read);
        ASSERT_EQ(read->m_params.size(), 1u);
        ASSERT_TRUE(read->m_params[0].m_account);
        EXPECT_EQ(contentDifference(defaultAccount, *read->m_params[0].m_account), "");
    });

    // Null accounts are left out of the count; a null IDataPtr entry keeps its place.
    CAccountInfoPtr account = boost::make_shared<CAccountInfo>();
    account->m_strAccountID = "A1";
    // With nulls on both sides of one account, the bytes and the size must equal those of a vector
    // holding that account alone, count included.
    const std::vector<CAccountInfoPtr> withNulls = {CAccountInfoPtr(), account, CAccountInfoPtr()};
    const std::string accounts = bytesWritten([&](CodedOutputStream* out) { encodeValue(out, withNulls); });
    EXPECT_EQ(hex(accounts), hex(bytesWritten([&](CodedOutputStream* out) {
                  encodeValue(out, std::vector<CAccountInfoPtr>{account});
              })));
    EXPECT_EQ(valueByteSize(withNulls), static_cast<int>(accounts.size()));

    CGetUserInfoRespV2 reply;
    reply.m_accounts = withNulls;
    CGlobalFeaturePermissionInfoV2 permission;
    auto stock = boost::make_shared<CStockInfo>();
    stock->m_strCode = "600000";
    permission.m_pInstitutionRequiredInfo = {IDataPtr(), stock};
    for (const Stream stream : bothStreams) {
        CGetUserInfoRespV2 replyBack;
        CGlobalFeaturePermissionInfoV2 permissionBack;
        // Two positional forms stand back to back with nothing between them. The second decode
        // starts in the right place only if the first took exactly its own bytes, dropped nulls
        // included.
        readFrom(positionalOf(reply) + positionalOf(permission), stream, [&](CodedInputStream* in) {
            replyBack.decode(in);
            permissionBack.decode(in);
            EXPECT_FALSE(readFailed(in)) << nameOf(stream);
        });
        ASSERT_EQ(replyBack.m_accounts.size(), 1u) << nameOf(stream);
        EXPECT_EQ(replyBack.m_accounts[0]->m_strAccountID, "A1");
        ASSERT_TRUE(replyBack.m_userInfo) << "a null pointer reads back as a default record";
        EXPECT_EQ(contentDifference(CUserInfoV2(), *replyBack.m_userInfo), "");
        // The size stays 2 with the null in front, unlike the account vector above, so positions
        // in such a vector survive the round trip.
        ASSERT_EQ(permissionBack.m_pInstitutionRequiredInfo.size(), 2u) << nameOf(stream);
        EXPECT_FALSE(permissionBack.m_pInstitutionRequiredInfo[0]);
        const auto stockBack = boost::dynamic_pointer_cast<CStockInfo>(permissionBack.m_pInstitutionRequiredInfo[1]);
        ASSERT_TRUE(stockBack);
        EXPECT_EQ(stockBack->m_strCode, "600000");
    }
}

TEST_F(BinaryForms, AnIdDataEntryOfAnUnknownTypeIsSkippedWhole) {
    // Three entries: a record of a type nobody registered, with bytes of its own, then a stock.
    CStockInfo stock;
    stock.m_strCode = "000001";
    // 02 is the entry count. The first entry has length 5: the type id B9 60 (57 + 96 * 128 =
    // 12345) and three bytes that no reader understands. The length is what lets the reader step
    // over them to the stock; the unknown entry stays as a null in its place.
    const std::string data = bytes({0x02, 0x05, 0xB9, 0x60, 0x01, 0x02, 0x03}) + envelopeOf(stock);
    CGlobalFeaturePermissionInfoV2 permission;
    readFrom(data, Stream::Unlimited, [&](CodedInputStream* in) {
        decodeValue(in, permission.m_pUserRequiredInfo);
        EXPECT_FALSE(readFailed(in));
    });
    ASSERT_EQ(permission.m_pUserRequiredInfo.size(), 2u);
    EXPECT_FALSE(permission.m_pUserRequiredInfo[0]);
    ASSERT_TRUE(permission.m_pUserRequiredInfo[1]);
    EXPECT_EQ(boost::dynamic_pointer_cast<CStockInfo>(permission.m_pUserRequiredInfo[1])->m_strCode, "000001");
}

// The record's form cut after every byte is read into a record holding other values: the
// fields the cut holds whole are set, a scalar or string cut through and everything after
// the cut keep their values, and the stream is marked failed.
void expectCutsSetOnlyWhatTheyHold(int typeId) {
    // The source and the target are filled from different seeds, so a field that was set can be
    // told from one that was kept, except where both happen to hold the same value.
    const CatalogueClass& entry = catalogueClass(TypeManager::instance()->getStructDes(typeId)->className());
    const IDataPtr source = RecordFiller(11).make(typeId, 1);
    const std::string form = positionalOf(*source);
    std::vector<int> ends;
    int end = 0;
    // ends[i] is the offset just past field i. With field sizes 1, 4 and 8 the ends are 1, 5 and
    // 13. The assertion after the loop makes sure these offsets really describe the form before
    // any cut is judged by them.
    for (const FieldDes* field : ownFields(*source)) {
        end += valueSizeOf(*source, *field);
        ends.push_back(end);
    }
    ASSERT_EQ(end, static_cast<int>(form.size()));
    for (const Stream stream : bothStreams) {
        // Each cut is a strict prefix, from empty input up to one byte short of the whole, so the
        // read must fail in every round.
        for (int cut = 0; cut < static_cast<int>(form.size()); ++cut) {
            const IDataPtr target = RecordFiller(12).make(typeId, 1);
            // The same seed gives the same record as the target, and expected is then changed into
            // what the target should hold after the read.
            const IDataPtr expected = RecordFiller(12).make(typeId, 1);
            readFrom(form.substr(0, static_cast<std::size_t>(cut)), stream, [&](CodedInputStream* in) {
                entry.positionalDecode(*target, in);
                EXPECT_TRUE(readFailed(in)) << entry.className << " cut at " << cut;
            });
            const std::vector<const FieldDes*> fields = ownFields(*source);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const int start = i == 0 ? 0 : ends[i - 1];
                const FieldKind kind = kindOf(*fields[i]);
                const bool plain = kind == FieldKind::Bool || kind == FieldKind::Int || kind == FieldKind::Enum ||
                                   kind == FieldKind::LongLong || kind == FieldKind::Double ||
                                   kind == FieldKind::String;
                // With ends 1, 5, 13 and a cut at 3, the first field is taken from the source, the
                // second is cut through and the third is never reached. A plain field cut through
                // keeps its old value. For a container or record the target's own value is copied,
                // so the comparison makes no claim about how much of it was read.
                if (ends[i] <= cut) {
                    fields[i]->parser()->assign(expected.get(), source.get());
                } else if (start < cut && !plain) {
                    // A container or record cut through holds what it read of its entries.
                    fields[i]->parser()->assign(expected.get(), target.get());
                }
            }
            EXPECT_EQ(contentDifference(*expected, *target), "")
                << entry.className << " cut at " << cut << ", " << nameOf(stream);
        }
    }
}

TEST_F(BinaryForms, ShortInputSetsOnlyWhatItHolds) {
    expectCutsSetOnlyWhatTheyHold(548);  // CPriceData: ints, strings and doubles
    expectCutsSetOnlyWhatTheyHold(532);  // CCodeOrderParam: enums, long longs, records and a document

    CPriceData price;
    price.m_strTradingDay = "kept";
    // 05 is the whole first field. The string after it announces 4 bytes and has one, so the
    // number is set and the string is not touched.
    readFrom(bytes({0x05, 0x04, 0x61}), Stream::Limited, [&](CodedInputStream* in) {
        price.decode(in);
        EXPECT_TRUE(readFailed(in));
    });
    EXPECT_EQ(price.m_nPlatformId, 5);
    EXPECT_EQ(price.m_strTradingDay, "kept") << "a string cut through keeps its value";

    // A document whose framing is refused in the middle of a form stops the read there:
    // the fields after it keep their values rather than take bytes read out of step.
    const IDataPtr source = RecordFiller(21).make(592, 1);
    std::string message = positionalOf(*source);
    // Adds up the value sizes of the fields before m_param to find the byte at which its
    // document's length starts.
    int offset = 0;
    for (const FieldDes* field : ownFields(*source)) {
        if (field->fieldId() == CMessage::ITEM_m_param) {
            break;
        }
        offset += valueSizeOf(*source, *field);
    }
    // 3 is below the 5 bytes of an empty document. The byte has no continuation bit, so the length
    // reads as 3 however many bytes the original length took.
    message[static_cast<std::size_t>(offset)] = 0x03;
    for (const Stream stream : bothStreams) {
        const IDataPtr target = RecordFiller(22).make(592, 1);
        const IDataPtr expected = RecordFiller(22).make(592, 1);
        readFrom(message, stream, [&](CodedInputStream* in) {
            catalogueClass("CMessage").positionalDecode(*target, in);
            EXPECT_TRUE(readFailed(in));
        });
        for (const FieldDes* field : ownFields(*source)) {
            // The ids follow the order of the form, so a lower id means that the field was read
            // before the refused document. m_param itself and the fields after it must still hold
            // the target's values.
            if (field->fieldId() < CMessage::ITEM_m_param) {
                field->parser()->assign(expected.get(), source.get());
            }
        }
        EXPECT_EQ(contentDifference(*expected, *target), "") << nameOf(stream);
    }

    // Every cut envelope reads as null and marks the stream.
    for (const CatalogueClass& entry : catalogueClasses()) {
        const std::string envelope = envelopeOf(*RecordFiller(5).make(entry.typeId, 1));
        // The first 16 cuts go byte by byte, through the length, the type id and the start of the
        // content. After that the step grows with the size to keep the run short: an envelope of
        // 970 bytes is then cut at every tenth byte.
        const std::size_t step = std::max<std::size_t>(1, envelope.size() / 97);
        for (std::size_t cut = 0; cut < envelope.size(); cut += cut < 16 ? 1 : step) {
            readFrom(envelope.substr(0, cut), Stream::Unlimited, [&](CodedInputStream* in) {
                EXPECT_FALSE(readRecord(in)) << entry.className << " cut at " << cut;
                EXPECT_TRUE(readFailed(in)) << entry.className << " cut at " << cut;
            });
        }
    }
}

// The outer length of an envelope confines the damage: a record that can't be read gives null, the
// rest of its envelope is passed over, and the next record reads normally with the failure flag
// clear.
TEST_F(BinaryForms, UnknownTagsAndOverlongLevelsFailTheRecordAndKeepTheStreamInStep) {
    CStockInfo stock;
    stock.m_strCode = "abc";
    const std::string code = bytes({0x92, 0x04, 0x03, 0x61, 0x62, 0x63});
    // Fixes the layout that the broken records are derived from: 09 bytes follow, F5 03 is type id
    // 501 (117 + 3 * 128), 06 is the length of the level, and then comes the six-byte field.
    ASSERT_EQ(hex(envelopeOf(stock)), hex(bytes({0x09, 0xF5, 0x03, 0x06}) + code));
    const std::string broken[] = {
        // a tag no field of CStockInfo has (field 127, varint) after a known one
        bytes({0x0C, 0xF5, 0x03, 0x09}) + code + bytes({0xF8, 0x07, 0x01}),
        // a tag of the right number with another wire type
        bytes({0x09, 0xF5, 0x03, 0x06, 0x90, 0x04, 0x03, 0x61, 0x62, 0x63}),
        // a level longer than its envelope
        bytes({0x09, 0xF5, 0x03, 0x10}) + code,
        // a level shorter than its field
        bytes({0x09, 0xF5, 0x03, 0x04}) + code,
        // an envelope holding no type id
        bytes({0x00}),
    };
    for (const std::string& record : broken) {
        for (const Stream stream : bothStreams) {
            // An intact stock follows each broken record. Reading it back with its code proves
            // that the reader stopped exactly at the end of the broken envelope.
            readFrom(record + envelopeOf(stock), stream, [&](CodedInputStream* in) {
                EXPECT_FALSE(readRecord(in)) << hex(record) << ", " << nameOf(stream);
                const auto next = boost::dynamic_pointer_cast<CStockInfo>(readRecord(in));
                ASSERT_TRUE(next) << hex(record) << ", " << nameOf(stream);
                EXPECT_EQ(next->m_strCode, "abc");
                EXPECT_FALSE(readFailed(in));
            });
        }
    }
    // An envelope longer than what holds it is cut, even when its record reads whole.
    readFrom(bytes({0x0A, 0xF5, 0x03, 0x06}) + code, Stream::Limited, [&](CodedInputStream* in) {
        // 0A announces ten bytes and nine follow. Here the outer length itself can't be met, so
        // unlike the cases above there is no place to go on from and the stream is marked failed.
        EXPECT_FALSE(readRecord(in));
        EXPECT_TRUE(readFailed(in));
    });
}

// A count is input like any other, so storage must grow with the entries really read and not be
// reserved from the count.
TEST_F(BinaryForms, CraftedCountsAllocateNoMoreThanTheInputHolds) {
    // A count of a million order parameters in front of 1 MB of them.
    const std::string one = positionalOf(CCodeOrderParam());
    std::string params;
    while (params.size() < (1u << 20)) {
        params += one;
    }
    // The loop overshoots and this trims to exactly 1 MiB, which may cut the last record. held
    // counts the ones that fit whole.
    params.resize(1u << 20);
    const std::size_t held = params.size() / one.size();
    const std::string list = bytesWritten([](CodedOutputStream* out) { out->WriteVarint32(1000000); }) + params;
    for (const Stream stream : bothStreams) {
        const auto started = std::chrono::steady_clock::now();
        CCodeOrderParamList read;
        readFrom(list, stream, [&](CodedInputStream* in) {
            read.decode(in);
            EXPECT_TRUE(readFailed(in)) << nameOf(stream);
        });
        // The extra one allows for a last record that was begun and cut through. The capacity
        // bound leaves room for a vector that doubles as it grows, but not for space reserved for
        // a million entries.
        EXPECT_LE(read.m_params.size(), held + 1) << nameOf(stream);
        EXPECT_GE(read.m_params.size(), held) << nameOf(stream);
        EXPECT_LE(read.m_params.capacity(), 2 * (held + 1)) << nameOf(stream);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << nameOf(stream);
    }

    // The largest unsigned 32-bit count, 4294967295, in front of three strings: "a", an empty one
    // and "bc".
    const std::string largestCount = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
    const std::string threeStrings = bytes({0x01, 0x61, 0x00, 0x02, 0x62, 0x63});
    for (const Stream stream : bothStreams) {
        std::vector<std::string> strings = {"p", "q", "r", "s", "t"};
        std::map<std::string, int> counts;
        readFrom(largestCount + threeStrings, stream, [&](CodedInputStream* in) {
            decodeValue(in, strings);
            EXPECT_TRUE(readFailed(in));
        });
        // Entries are overwritten in place as they are read. The input ends at the fourth, so "s"
        // and "t" stay: after a failed read the vector is a mix of new and old values.
        EXPECT_EQ(strings, (std::vector<std::string>{"a", "", "bc", "s", "t"})) << nameOf(stream);
        readFrom(largestCount + bytes({0x01, 0x61, 0x01, 0x01, 0x62, 0x02}), stream, [&](CodedInputStream* in) {
            decodeValue(in, counts);
            EXPECT_TRUE(readFailed(in));
        });
        EXPECT_EQ(counts, (std::map<std::string, int>{{"a", 1}, {"b", 2}})) << nameOf(stream);

        std::string text = "kept";
        // The length is INT_MAX with two bytes behind it. The string must keep its old value
        // rather than take the two bytes it could get, and must not be sized from the length.
        readFrom(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x61, 0x62}), stream, [&](CodedInputStream* in) {
            decodeValue(in, text);
            EXPECT_TRUE(readFailed(in));
        });
        EXPECT_EQ(text, "kept") << nameOf(stream);
    }
}

// An embedded document is framed by a varint length and must pass several checks before it
// replaces the member. A refused one marks the stream failed and leaves the old document in place.
TEST_F(BinaryForms, EmbeddedDocumentsAreCheckedBeforeTheyAreTaken) {
    const bson::bo document = BSON("a" << 1);
    const std::string raw(document.objdata(), static_cast<std::size_t>(document.objsize()));
    const auto framed = [](const std::string& length, const std::string& body) { return length + body; };
    // The document has 12 bytes: 4 for the size, 7 for the element and 1 for the terminator. Being
    // below 128, the size fits in a single byte, which is already the whole varint.
    const std::string size = bytes({document.objsize()});
    std::string otherLeadingSize = raw;
    otherLeadingSize[0] = static_cast<char>(raw[0] + 1);
    std::string noTerminator = raw;
    noTerminator.back() = 1;
    std::string badElement = raw;
    // Byte 4 is the first one after the four-byte size and holds the type of the first element.
    // Size and terminator stay correct, so only the validation of the elements can refuse this
    // document.
    badElement[4] = 0x7B;  // no BSON type
    // The innermost document counts as level 1, so nested(100) wraps it 99 times. The cases use
    // the limit and the limit plus one.
    const auto nested = [&](int levels) {
        bson::bo deep = document;
        for (int level = 1; level < levels; ++level) {
            deep = BSON("n" << deep);
        }
        return deep;
    };
    const auto framedDocument = [](const bson::bo& value) {
        return bytesWritten([&](CodedOutputStream* out) { out->WriteVarint32(value.objsize()); }) +
               std::string(value.objdata(), static_cast<std::size_t>(value.objsize()));
    };
    struct Case {
        const char* name;
        std::string data;
        bool taken;
    };
    const Case cases[] = {
        {"a valid document", framed(size, raw), true},
        {"nested 100 levels", framedDocument(nested(maxDocumentNesting)), true},
        {"shorter than the smallest document", framed(bytes({0x04}), raw.substr(0, 4)), false},
        {"longer than the bytes left", framed(bytes({0x40}), raw), false},
        {"larger than the largest document", framed(bytes({0x81, 0x81, 0x81, 0x08}), raw), false},
        {"a leading size other than the length", framed(size, otherLeadingSize), false},
        {"a last byte other than 0", framed(size, noTerminator), false},
        {"an element that does not validate", framed(size, badElement), false},
        {"nested deeper than 100 levels", framedDocument(nested(maxDocumentNesting + 1)), false},
    };
    for (const Case& c : cases) {
        for (const Stream stream : bothStreams) {
            CMessage message;
            // A fresh message with a recognisable document is used for each read, so a refused
            // document that was stored after all, even in part, shows up below.
            message.m_param = BSON("kept" << true);
            readFrom(c.data, stream, [&](CodedInputStream* in) {
                decodeValue(in, message.m_param);
                EXPECT_EQ(readFailed(in), !c.taken) << c.name << ", " << nameOf(stream);
            });
            if (c.taken) {
                EXPECT_EQ(hex(framedDocument(message.m_param)), hex(c.data)) << c.name << ", " << nameOf(stream);
            } else {
                EXPECT_TRUE(message.m_param.binaryEqual(BSON("kept" << true))) << c.name << ", " << nameOf(stream);
            }
        }
    }
}

// Streams on the stack often reuse an address, so a failure remembered by address could leak from
// one stream to the next. The streams here are opened without clearReadFailed, which leaves it to
// decode and readRecord to start with a clear flag.
TEST_F(BinaryForms, AFailedStreamLeavesNoFlagToTheNextStreamAtItsAddress) {
    CStockInfo stock;
    stock.m_strCode = "abc";
    const std::string whole = positionalOf(stock);
    // The whole form is 00 00 03 61 62 63 00. Three bytes hold two empty strings and a length of 3
    // with nothing behind it, so the read fails.
    const std::string cut = whole.substr(0, 3);
    // Placement new into one aligned buffer guarantees the same address for the four streams. Each
    // must be destroyed by hand before the next is built in its place.
    alignas(CodedInputStream) unsigned char storage[sizeof(CodedInputStream)];
    const auto open = [&](const std::string& data) {
        return new (storage) CodedInputStream(reinterpret_cast<const std::uint8_t*>(data.data()),
                                              static_cast<int>(data.size()));
    };
    CodedInputStream* first = open(cut);
    CStockInfo shortRead;
    shortRead.decode(first);
    EXPECT_TRUE(readFailed(first));
    first->~CodedInputStream();

    CodedInputStream* second = open(whole);
    // The premise of the test: at another address the clear flag below would prove nothing.
    ASSERT_EQ(second, first);
    CStockInfo read;
    read.decode(second);
    EXPECT_FALSE(readFailed(second));
    EXPECT_EQ(read.m_strCode, "abc");
    second->~CodedInputStream();

    // Five bytes end inside the field's two-byte tag (09 F5 03 06 92). This repeats the check for
    // readRecord, which has to clear the flag just as decode does.
    const std::string cutEnvelope = envelopeOf(stock).substr(0, 5);
    CodedInputStream* third = open(cutEnvelope);
    EXPECT_FALSE(readRecord(third));
    EXPECT_TRUE(readFailed(third));
    third->~CodedInputStream();
    const std::string envelope = envelopeOf(stock);
    CodedInputStream* fourth = open(envelope);
    const auto again = boost::dynamic_pointer_cast<CStockInfo>(readRecord(fourth));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->m_strCode, "abc");
    EXPECT_FALSE(readFailed(fourth));
    fourth->~CodedInputStream();
}

// The positional form of a derived class leaves out what it inherits, so a reader who needs the
// whole record must get the parent's part separately.
TEST_F(BinaryForms, LevelTwoPriceFormIsItsOwnTwentyFields) {
    const auto record = boost::dynamic_pointer_cast<CL2PriceData>(RecordFiller(3).make(1024, 1));
    ASSERT_TRUE(record);
    const std::vector<const FieldDes*> own = ownFields(*record);
    ASSERT_EQ(own.size(), 20u);
    int size = 0;
    for (const FieldDes* field : own) {
        size += valueSizeOf(*record, *field);
    }
    const std::string form = positionalOf(*record);
    EXPECT_EQ(static_cast<int>(form.size()), size);
    EXPECT_EQ(record->byteSize(), size);

    // Whatever the inherited fields hold, the form stays; reading it leaves them alone.
    CL2PriceData other = *record;
    other.m_nPlatformId = 1;
    other.m_strInstrumentID = "600000";
    other.m_dLastPrice = 9.5;
    EXPECT_EQ(hex(positionalOf(other)), hex(form));
    CL2PriceData target;
    target.m_strInstrumentID = "kept";
    target.m_dLastPrice = 2.5;
    readFrom(form, Stream::Limited, [&](CodedInputStream* in) {
        target.decode(in);
        EXPECT_FALSE(readFailed(in));
    });
    EXPECT_EQ(target.m_strInstrumentID, "kept");
    EXPECT_EQ(target.m_dLastPrice, 2.5);
    EXPECT_EQ(target.m_nAskVolume10, record->m_nAskVolume10);
    EXPECT_EQ(target.m_dBidPrice6, record->m_dBidPrice6);

    // Written through its CPriceData part, it is the form of the 50 inherited fields.
    CPriceData inherited;
    // Builds a plain CPriceData with the record's inherited values, to have an independent source
    // for the bytes expected below.
    for (const auto& [id, field] : CPriceData().getFieldDes()) {
        field->parser()->assign(&inherited, record.get());
    }
    // encode goes by the type of the reference, so calling it through the parent part writes the
    // parent's form although the object is a CL2PriceData.
    const CPriceData& asPrice = *record;
    EXPECT_EQ(hex(bytesWritten([&](CodedOutputStream* out) { asPrice.encode(out); })), hex(positionalOf(inherited)));
}

}  // namespace
}  // namespace rqservice::testing
