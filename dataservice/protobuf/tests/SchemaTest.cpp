/*
 * Pins the generated protobuf schema from two sides: its descriptors, read by reflection from the
 * process-wide pool, and its wire form, compared byte for byte with hex text. The descriptor tests
 * count and name messages, enumerations and fields, so a renamed or renumbered one fails here. The
 * wire tests write messages and compare them through Hex, or turn hex into input with Bytes and
 * check what the parser keeps or refuses. The last test checks that the runtime still works after
 * the data service's shutdown.
 */
#include "WireBytes.h"

#include "dataservice/protobuf/common.pb.h"
#include "dataservice/protobuf/market.pb.h"
#include "dataservice/service/DataService.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace norvane::tessel::comm::test {

namespace {

namespace pb = norvane::server::protobuf;
using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// Looks the file up among the descriptors that linked-in generated code registers by file name.
// The pool owns the result, so the reference stays good after the return. A missing file throws,
// which fails the test with a message instead of dereferencing null.
const FileDescriptor& SchemaFile(const std::string& name)
{
    const FileDescriptor* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(name);
    if (file == nullptr) {
        throw std::runtime_error(name + " is not registered");
    }
    return *file;
}

std::string Upper(std::string text)
{
    for (char& c : text) {
        // toupper is defined only for unsigned char values and EOF, so a negative char has to be
        // converted first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Sets all three fields, yet proto3 writes only those that differ from their default. CT_STOCK is
// 0, so Key(CT_STOCK, "", "1") comes out as just 1a 01 31: field 3, one byte, the digit 1.
pb::CommodityKey Key(pb::CommodityType type, const std::string& exchange, const std::string& code)
{
    pb::CommodityKey key;
    key.set_type(type);
    key.set_exchange_code(exchange);
    key.set_code(code);
    return key;
}

TEST(SchemaTest, BothFilesAreRegisteredAtLoadWithTheirContent)
{
    const FileDescriptor& common = SchemaFile("common.proto");
    const FileDescriptor& market = SchemaFile("market.proto");
    for (const FileDescriptor* file : {&common, &market}) {
        EXPECT_EQ(file->package(), "norvane.server.protobuf");
        EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO3);
        EXPECT_EQ(file->service_count(), 0);
        EXPECT_EQ(file->extension_count(), 0);
        for (int i = 0; i < file->message_type_count(); ++i) {
            EXPECT_EQ(file->message_type(i)->nested_type_count(), 0) << file->message_type(i)->name();
            // A proto3 optional field would count here too, since the compiler wraps it in a
            // synthetic oneof; zero therefore rules out both.
            EXPECT_EQ(file->message_type(i)->oneof_decl_count(), 0) << file->message_type(i)->name();
        }
        for (int i = 0; i < file->enum_type_count(); ++i) {
            EXPECT_EQ(file->enum_type(i)->value(0)->number(), 0) << file->enum_type(i)->name();
        }
    }
    EXPECT_EQ(common.message_type_count(), 7);
    EXPECT_EQ(common.enum_type_count(), 2);
    EXPECT_EQ(common.dependency_count(), 0);
    EXPECT_EQ(market.message_type_count(), 70);
    EXPECT_EQ(market.enum_type_count(), 30);
    ASSERT_EQ(market.dependency_count(), 1);
    EXPECT_EQ(market.dependency(0), &common);
    EXPECT_EQ(market.message_type(0)->name(), "CommodityKey");
    EXPECT_EQ(market.message_type(69)->name(), "PushTickData");
    EXPECT_EQ(market.enum_type(0)->name(), "CandlePeriod");
    EXPECT_EQ(market.enum_type(29)->name(), "MarketInterface");
}

TEST(SchemaTest, EveryReplyStartsWithItsResponseInfo)
{
    const FileDescriptor& market = SchemaFile("market.proto");
    int replies = 0;
    for (int i = 0; i < market.message_type_count(); ++i) {
        const Descriptor& message = *market.message_type(i);
        if (!message.name().ends_with("Response")) {
            continue;
        }
        ++replies;
        // Found by number and not by position, because the number is what goes on the wire.
        const FieldDescriptor* first = message.FindFieldByNumber(1);
        ASSERT_NE(first, nullptr) << message.name();
        EXPECT_EQ(first->name(), "response_info") << message.name();
        EXPECT_EQ(first->message_type(), pb::ResponseInfo::descriptor()) << message.name();
    }
    // Without this count the loop would pass even if no message name matched the suffix.
    EXPECT_EQ(replies, 24);
}

TEST(SchemaTest, FieldEnumerationsNameTheirMessagesFields)
{
    // A list field's value is the item field's number.
    const EnumDescriptor& listFields = *pb::CommodityListField_descriptor();
    const Descriptor& item = *pb::CommodityListItem::descriptor();
    EXPECT_EQ(listFields.value_count(), 159);
    EXPECT_EQ(item.field_count(), 158);
    // Starts at 1 to pass over the zero value, which names no field; that is also why there are
    // 159 values for 158 fields.
    for (int i = 1; i < listFields.value_count(); ++i) {
        const auto& value = *listFields.value(i);
        const FieldDescriptor* field = item.FindFieldByNumber(value.number());
        ASSERT_NE(field, nullptr) << value.name();
        // For example CLF_SPOT_TYPE is 6101, so field 6101 of the item has to be called spot_type.
        // Renaming or renumbering only one side breaks the match.
        EXPECT_EQ("CLF_" + Upper(field->name()), value.name());
    }
    EXPECT_EQ(item.FindFieldByNumber(2219), nullptr);

    // A tick field's value names its field, one below the number up to is_deal.
    const EnumDescriptor& tickFields = *pb::CommodityTickField_descriptor();
    const Descriptor& tick = *pb::CommodityTickData::descriptor();
    EXPECT_EQ(tickFields.value_count(), 77);
    EXPECT_EQ(tick.field_count(), 77);
    for (int i = 1; i < tickFields.value_count(); ++i) {
        const auto& value = *tickFields.value(i);
        // CTF_KEY is 1 and is looked up as field 2; CTF_IS_DEAL is 34 and becomes field 35. Above
        // 34 the value is the field number itself, so code that turns a value into a field number
        // needs both branches.
        const int number = value.number() <= pb::CTF_IS_DEAL ? value.number() + 1 : value.number();
        const FieldDescriptor* field = tick.FindFieldByNumber(number);
        ASSERT_NE(field, nullptr) << value.name();
        EXPECT_EQ("CTF_" + Upper(field->name()), value.name());
    }
    EXPECT_EQ(tickFields.FindValueByName("CTF_CATEGORY"), nullptr);
    EXPECT_EQ(tickFields.FindValueByNumber(118), nullptr);
}

TEST(SchemaTest, EnumerationValues)
{
    EXPECT_EQ(pb::CP_ONE_MONTH, 2592000);
    EXPECT_EQ(pb::CP_ONE_YEAR, 31104000);
    EXPECT_EQ(pb::CTF_KEY, 1);
    EXPECT_EQ(pb::CTF_IS_DEAL, 34);
    EXPECT_EQ(pb::CLF_KEY, 1102);
    EXPECT_EQ(pb::CLF_SPOT_TYPE, 6101);
    EXPECT_EQ(pb::MI_GET_COMMODITY_INFO, 121001);
    EXPECT_EQ(pb::MI_UNSUBSCRIBE_TICK_DATA, 221002);
    EXPECT_EQ(pb::MI_PUSH_TICK_DATA, 321001);
    EXPECT_EQ(pb::CI_PUSH_SESSION_KEY, 310001);
    EXPECT_EQ(pb::ST_SHANG_HAI_HUI_GOU, 30);
    EXPECT_EQ(pb::StockType_descriptor()->FindValueByNumber(29), nullptr);
    EXPECT_EQ(pb::StockType_descriptor()->FindValueByNumber(63), nullptr);
}

// One row of the table: how to build and write a message, and the bytes expected, as lowercase hex
// pairs parted by single spaces. The text has to match what Hex returns character for character.
struct GoldenCase {
    const char* name;
    std::function<std::string()> serialize;
    const char* bytes;
};

// Each row's function runs only in the loop at the end, and the row's name is shown on failure. To
// read the bytes: a tag is the field number times 8 plus the wire type, which is 0 for a varint, 1
// for eight fixed bytes and 2 for a length followed by that many bytes.
TEST(SchemaTest, MessagesWriteTheirGoldenBytes)
{
    const std::vector<GoldenCase> cases = {
        {"empty result", [] { return pb::ResponseInfo().SerializeAsString(); }, ""},
        {"result 1 x",
         [] {
             pb::ResponseInfo info;
             info.set_code(pb::RC_ERROR);
             info.set_message("x");
             return info.SerializeAsString();
         },
         "08 01 12 01 78"},
        {"reply with an empty result",
         [] {
             pb::EmptyResponse reply;
             // Touching the submessage is enough to mark it present, so it is written as tag 0a
             // with length 0; an untouched one would leave no bytes.
             reply.mutable_response_info();
             return reply.SerializeAsString();
         },
         "0a 00"},
        {"packed trading times",
         [] {
             pb::CommodityInfo info;
             info.add_trading_times(5);
             // 200 needs two varint bytes: its low seven bits with the continuation bit give c8,
             // and the rest gives 01. With the one byte for 5 the packed length is 3.
             info.add_trading_times(200);
             return info.SerializeAsString();
         },
         "3a 03 05 c8 01"},
        {"two-byte tag of spot_type",
         [] {
             pb::CommodityInfo info;
             // Field 500 as a varint has the tag 500 * 8 = 4000, which does not fit one byte and
             // is written a0 1f.
             info.set_spot_type(static_cast<pb::SpotType>(1));
             return info.SerializeAsString();
         },
         "a0 1f 01"},
        {"underlying key",
         [] {
             pb::CommodityInfo info;
             info.mutable_underlying_commodity_key()->set_code("1");
             return info.SerializeAsString();
         },
         "ea 12 03 1a 01 31"},
        {"price tick NaN",
         [] {
             pb::CommodityInfo info;
             // NaN does not equal the default 0, so the field is written: tag 31 for field 6, then
             // the double's eight bytes, lowest first.
             info.set_price_tick(std::numeric_limits<double>::quiet_NaN());
             return info.SerializeAsString();
         },
         "31 00 00 00 00 00 00 f8 7f"},
        {"list item with its key alone",
         [] {
             pb::CommodityListItem item;
             *item.mutable_key() = Key(pb::CT_STOCK, "", "1");
             return item.SerializeAsString();
         },
         "f2 44 03 1a 01 31"},
        {"list request asking for the key",
         [] {
             pb::GetCommodityListRequest request;
             request.add_fields(pb::CLF_KEY);
             request.set_sort_direction(pb::SD_ASC);
             return request.SerializeAsString();
         },
         "12 02 ce 08"},
        {"zero inside a packed list",
         [] {
             pb::GetCommodityListRequest request;
             // ST_SHEN_ZHEN_A is 0. A zero in a single field would be left out, but an element of
             // a list has to be written or the list would come back shorter.
             request.add_stock_types(pb::ST_SHEN_ZHEN_A);
             return request.SerializeAsString();
         },
         "aa 06 01 00"},
        {"search categories",
         [] {
             pb::SearchCommodityRequest request;
             request.add_categories(pb::MC_DOMESTIC_STOCK);
             request.add_categories(pb::MC_DOMESTIC_FUTURE);
             return request.SerializeAsString();
         },
         "0a 04 d1 0f b9 17"},
        {"capital flow with small_amount_out alone",
         [] {
             pb::StockCapitalFlowData flow;
             flow.set_small_amount_out(1.0);
             return flow.SerializeAsString();
         },
         "c9 01 00 00 00 00 00 00 f0 3f"},
        {"AH list request",
         [] {
             pb::GetAhStockListRequest request;
             request.add_fields(pb::CLF_NAME);
             *request.add_keys() = Key(pb::CT_STOCK, "SH", "600000");
             return request.SerializeAsString();
         },
         "0a 02 d0 08 12 0c 12 02 53 48 1a 06 36 30 30 30 30 30"},
        {"block ranking request",
         [] {
             pb::GetStockBlockRankingRequest request;
             request.set_category(pb::MC_DOMESTIC_STOCK_BLOCK);
             request.add_block_types(pb::ST_BLOCK_INDUSTRY);
             request.add_fields(pb::CLF_NAME);
             request.add_fields(pb::CLF_CHANGE_PERCENT);
             request.set_sort_by(pb::CLF_CHANGE_PERCENT);
             request.set_sort_direction(pb::SD_DEC);
             request.set_block_count(10);
             request.set_stock_count(3);
             request.set_block_start_pos(0);
             return request.SerializeAsString();
         },
         "08 d4 0f 12 02 90 03 1a 04 d0 08 c5 09 20 c5 09 28 01 30 0a 38 03"},
        {"multi capital-flow request with one empty query",
         [] {
             pb::GetMultiStockCapitalFlowDataRequest request;
             // Adds one request with nothing set. It still takes a tag and a length, so the reader
             // sees a list of one and not an empty list.
             request.add_requests();
             return request.SerializeAsString();
         },
         "0a 00"},
        {"position billboard request",
         [] {
             pb::GetFuturePositionBillboardRequest request;
             request.set_exchange_code("SHFE");
             request.set_product_code("cu");
             request.set_include_history(true);
             return request.SerializeAsString();
         },
         "0a 04 53 48 46 45 12 02 63 75 20 01"},
        {"futures product with both flags",
         [] {
             pb::FutureProductInfoData product;
             product.set_night_trading(true);
             product.set_is_spread(true);
             return product.SerializeAsString();
         },
         "28 01 30 01"},
        {"futures product list request",
         [] {
             pb::GetFutureProductListRequest request;
             request.add_categories(pb::MC_DOMESTIC_FUTURE);
             request.add_categories(pb::MC_FOREIGN_FUTURE);
             return request.SerializeAsString();
         },
         "0a 04 b9 17 ba 17"},
        {"option profit chart request",
         [] {
             pb::GetOptionProfitChartDataRequest request;
             *request.mutable_key() = Key(pb::CT_OPTION, "SH", "000001");
             request.set_split_count(50);
             request.set_split_percent(0.5);
             return request.SerializeAsString();
         },
         "0a 0e 08 02 12 02 53 48 1a 06 30 30 30 30 30 31 10 32 19 00 00 00 00 00 00 e0 3f"},
        {"tick subscription",
         [] {
             pb::SubscribeTickDataRequest request;
             *request.add_keys() = Key(pb::CT_STOCK, "SH", "000001");
             return request.SerializeAsString();
         },
         "0a 0c 12 02 53 48 1a 06 30 30 30 30 30 31"},
        {"full tick subscription with fields",
         [] {
             pb::SubscribeTickDataRequest request;
             *request.add_keys() = Key(pb::CT_STOCK, "SH", "000001");
             request.set_is_full_subscribe(true);
             // The list carries the enumeration's own values, 04 and 16 (22 in decimal), not the
             // tick message's field numbers 5 and 23.
             request.add_fields(pb::CTF_LAST_PRICE);
             request.add_fields(pb::CTF_CHANGE_PERCENT);
             return request.SerializeAsString();
         },
         "0a 0c 12 02 53 48 1a 06 30 30 30 30 30 31 10 01 1a 02 04 16"},
        {"negative tick field",
         [] {
             pb::SubscribeTickDataRequest request;
             // A negative enumeration value is widened to 64 bits before it is written, so -1
             // takes ten varint bytes, hence the length 0a.
             request.add_fields(static_cast<pb::CommodityTickField>(-1));
             return request.SerializeAsString();
         },
         "1a 0a ff ff ff ff ff ff ff ff ff 01"},
        {"empty push", [] { return pb::PushTickData().SerializeAsString(); }, ""},
    };
    for (const GoldenCase& golden : cases) {
        EXPECT_EQ(Hex(golden.serialize()), golden.bytes) << golden.name;
    }
}

TEST(SchemaTest, RepeatedNumbersReadPackedUnpackedAndMixed)
{
    pb::CommodityInfo info;
    ASSERT_TRUE(info.ParseFromString(Bytes("38 05 38 c8 01")));
    EXPECT_EQ(std::vector<int>(info.trading_times().begin(), info.trading_times().end()), (std::vector<int>{5, 200}));
    // ParseFromString clears the message first, so the 5 and 200 of the parse above do not stay.
    // This input holds a packed 5, a single 200 and a packed 7, which join into one list in order
    // of arrival.
    ASSERT_TRUE(info.ParseFromString(Bytes("3a 01 05 38 c8 01 3a 01 07")));
    EXPECT_EQ(std::vector<int>(info.trading_times().begin(), info.trading_times().end()), (std::vector<int>{5, 200, 7}));

    pb::SearchCommodityRequest search;
    ASSERT_TRUE(search.ParseFromString(Bytes("08 d1 0f 08 b9 17")));
    ASSERT_EQ(search.categories_size(), 2);
    EXPECT_EQ(search.categories(0), pb::MC_DOMESTIC_STOCK);
    EXPECT_EQ(search.categories(1), pb::MC_DOMESTIC_FUTURE);

    pb::SubscribeTickDataRequest subscription;
    ASSERT_TRUE(subscription.ParseFromString(Bytes("1a 0a ff ff ff ff ff ff ff ff ff 01")));
    ASSERT_EQ(subscription.fields_size(), 1);
    EXPECT_EQ(subscription.fields(0), -1);

    // The two product-list requests share their wire form.
    pb::GetOptionProductListRequest options;
    ASSERT_TRUE(options.ParseFromString(Bytes("0a 04 b9 17 ba 17")));
    ASSERT_EQ(options.categories_size(), 2);
    EXPECT_EQ(options.categories(1), pb::MC_FOREIGN_FUTURE);
}

TEST(SchemaTest, UnlistedEnumerationValuesAndUnknownFieldsSurvive)
{
    pb::GetCommodityInfoRequest request;
    // proto3 enumerations are open: a number without a name is kept in the field instead of being
    // refused. 2009 is written as d9 0f, since 15 * 128 + 89 = 2009.
    request.set_category(static_cast<pb::MarketCategory>(2009));
    pb::GetCommodityInfoRequest read;
    ASSERT_TRUE(read.ParseFromString(request.SerializeAsString()));
    EXPECT_EQ(read.category(), 2009);
    EXPECT_EQ(Hex(read.SerializeAsString()), "08 d9 0f");

    pb::ResponseInfo info;
    ASSERT_TRUE(info.ParseFromString(Bytes("08 07")));
    EXPECT_EQ(info.code(), 7);

    // Field 600 is not in the schema; it is written back after the known fields.
    pb::CommodityInfo unknown;
    // Tag c0 25 is 600 * 8 as a varint, with value 7. It stands before precision in the input and
    // after it in the output, so parsing and rewriting keep the content but not the byte order.
    ASSERT_TRUE(unknown.ParseFromString(Bytes("c0 25 07 28 05")));
    EXPECT_EQ(unknown.precision(), 5);
    EXPECT_EQ(Hex(unknown.SerializeAsString()), "28 05 c0 25 07");
}

// Collects what the protobuf runtime logs while it lives.
class RuntimeLog {
public:
    // The previous handler is kept for the destructor to put back, so objects of this class have
    // to end in the reverse order of their creation.
    RuntimeLog() { previous_ = google::protobuf::SetLogHandler(&RuntimeLog::Collect); }
    ~RuntimeLog() { google::protobuf::SetLogHandler(previous_); }

    static std::string Text() { return text_; }

private:
    static void Collect(google::protobuf::LogLevel, const char*, int, const std::string& message) { text_ += message + "\n"; }

    // Static because the runtime takes a plain function pointer and passes no context to Collect.
    // Nothing clears it, so text gathered by an earlier object is still there for a later one.
    static inline std::string text_;
    google::protobuf::LogHandler* previous_;
};

TEST(SchemaTest, BadInputFailsTheWholeParse)
{
    const RuntimeLog log;
    pb::GetCommodityListResponse reply;
    // The byte ff can never occur in UTF-8, which proto3 requires of string fields.
    reply.add_items()->mutable_key()->set_code("60\xff");
    // Written all the same, and refused when read.
    const std::string bytes = reply.SerializeAsString();
    EXPECT_FALSE(pb::GetCommodityListResponse().ParseFromString(bytes));
    // The log has to name the full path of the offending field; a bare false would not tell which
    // one was refused.
    EXPECT_NE(RuntimeLog::Text().find("norvane.server.protobuf.CommodityKey.code"), std::string::npos) << RuntimeLog::Text();

    pb::CommodityInfo info;
    EXPECT_FALSE(info.ParseFromString(Bytes("1a 02 41 ff")));
    // The outer length promises five bytes and three follow; inside, two are promised and one
    // follows.
    EXPECT_FALSE(info.ParseFromString(Bytes("0a 05 12 02 53")));
    // Both ff bytes carry the continuation bit, so the input ends before the varint does.
    EXPECT_FALSE(info.ParseFromString(Bytes("28 ff ff")));
}

// The data service's shutdown leaves the protobuf runtime up: the next instance, and every other user
// of the runtime in the process, still works.
TEST(SchemaTest, TheRuntimeOutlivesTheDataServiceShutdown)
{
    // Shuts down before this test asks for an instance, so GetInstance has to work after a
    // shutdown too.
    dataservice::ShutdownLibrary();
    ASSERT_NE(dataservice::DataService::GetInstance(), nullptr);
    pb::SubscribeTickDataRequest request;
    *request.add_keys() = Key(pb::CT_STOCK, "SH", "000001");
    pb::SubscribeTickDataRequest read;
    ASSERT_TRUE(read.ParseFromString(request.SerializeAsString()));
    EXPECT_EQ(read.keys(0).code(), "000001");
    EXPECT_NE(google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(
                  "norvane.server.protobuf.PushTickData"),
              nullptr);
    dataservice::ShutdownLibrary();
}

}  // namespace

}  // namespace norvane::tessel::comm::test
