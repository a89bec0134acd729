// The data service's market requests over a request client without a socket: the request messages it
// sends, the records it makes of the replies, and the result codes.

#include "FakeCommClient.h"
#include "SampleMessages.h"

#include "dataservice/protobuf/Converters.h"
#include "dataservice/protobuf/market.pb.h"

#include <gmock/gmock.h>

namespace norvane::tessel::dataservice::test {

namespace {

namespace pb = norvane::server::protobuf;
using ::testing::ElementsAre;

// Collects what one or more callbacks delivered: calls adds up over every use, while code and
// response keep only the latest result. Code starts as Success and response as null, so a test
// that expects either of those also needs calls or another check to prove the callback ran.
template <typename Response>
struct Outcome {
    int calls = 0;
    comm::ResultCode code = comm::Success;
    std::shared_ptr<Response> response;

    DataService::MarketCallback<Response> Callback()
    {
        // Captures this, so the Outcome must stay in place and alive until the last callback made
        // from it has run. Copying the shared pointer keeps the response alive after the service
        // has let go of its own.
        return [this](comm::ResultCode result, std::shared_ptr<Response>& given) {
            ++calls;
            code = result;
            response = given;
        };
    }
};

// Drives a request by hand in three steps: a test calls the service, SentRequest reads the
// recorded message without removing it, and Reply or Answer takes it off the list and runs its
// handler. The handler runs inside Answer, so the Outcome can be checked on the next line without
// waiting.
class MarketRequestsTest : public FakeClientTest {
protected:
    // The one request the client was asked to send, read as its message.
    template <typename Message>
    Message SentRequest(int interfaceId)
    {
        // Exactly one request may be waiting. A test that sends again without answering must clear
        // the list first, or this count fails.
        EXPECT_EQ(client_->requests.size(), 1u);
        Message message;
        // EXPECT does not leave the function, which must return a message, so this guard keeps
        // back() from being called on an empty list. The caller then gets a default message and
        // its own checks fail too.
        if (!client_->requests.empty()) {
            EXPECT_EQ(client_->requests.back().interfaceId, interfaceId);
            EXPECT_TRUE(message.ParseFromString(client_->requests.back().body));
        }
        return message;
    }

    // Answers the last request with the reply's bytes.
    void Reply(const google::protobuf::Message& reply) { Answer(comm::Success, reply.SerializeAsString()); }

    void Answer(comm::ResultCode code, const std::string& body)
    {
        // ASSERT returns only from Answer, not from the test that called it, so the test goes on
        // and its checks of the outcome fail as well.
        ASSERT_FALSE(client_->requests.empty());
        // The call is copied because clear() destroys the stored one. Clearing before the handler
        // runs leaves the list empty for the next request, so SentRequest again finds just one.
        FakeCommClient::Call call = client_->requests.back();
        client_->requests.clear();
        ASSERT_TRUE(call.handler);
        call.handler(code, call.interfaceId, body);
    }

    // Sends a series request for the key and answers it with a reply of that key and one element of
    // every field set in each of its lists.
    template <typename ReplyMessage, typename Request, typename Response>
    std::shared_ptr<Response> SeriesOf(const char* key, void (DataService::*operation)(std::shared_ptr<Request>&,
                                                                                       DataService::MarketCallback<Response>))
    {
        // Request and Response are deduced from the member pointer; only the reply message has to
        // be named by the caller, as nothing in the arguments mentions it.
        auto request = std::make_shared<Request>();
        request->key = ParseCommodityKey(key);
        Outcome<Response> outcome;
        ((*service_).*operation)(request, outcome.Callback());
        ReplyMessage reply;
        // The reply repeats the request's key because the converted values depend on the
        // instrument type in it. The tests below send the same filled elements under different
        // keys and expect different records.
        comm::ToProtobufKey(request->key, *reply.mutable_key());
        comm::test::AddFullElements(reply);
        Reply(reply);
        EXPECT_EQ(outcome.code, comm::Success);
        return outcome.response;
    }

    void SetUp() override
    {
        FakeClientTest::SetUp();
        client_ = &Connected(ServerType::Request);
    }

    // Not owned. It is set in SetUp to the client that Connected returns by reference.
    FakeCommClient* client_ = nullptr;
};

// Each operation over a request client that is missing or not ready: (1, empty) before it returns.
template <typename Request, typename Response>
void ExpectNotConnected(DataService& service,
                        void (DataService::*operation)(std::shared_ptr<Request>&, DataService::MarketCallback<Response>))
{
    // The request holds only defaults, so the result cannot depend on its content.
    auto request = std::make_shared<Request>();
    Outcome<Response> outcome;
    (service.*operation)(request, outcome.Callback());
    // Checked right after the call and with no reply given, so a count of 1 shows that the
    // callback ran inside the operation and was not put off.
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.code, comm::NotConnected);
    EXPECT_EQ(outcome.response, nullptr);
    // An empty callback is dropped, never called.
    (service.*operation)(request, nullptr);
}

// The list is kept by hand: a new market request is covered for both disconnected states only once
// it has a line here.
void ExpectEveryOperationNotConnected(DataService& service)
{
    ExpectNotConnected(service, &DataService::GetCommodityInfo);
    ExpectNotConnected(service, &DataService::GetCommodityList);
    ExpectNotConnected(service, &DataService::GetCandleData);
    ExpectNotConnected(service, &DataService::GetMinuteData);
    ExpectNotConnected(service, &DataService::GetTradeDetailData);
    ExpectNotConnected(service, &DataService::SearchCommodity);
    ExpectNotConnected(service, &DataService::GetCustomCommodityList);
    ExpectNotConnected(service, &DataService::GetStockCapitalFlowData);
}

TEST_F(MarketRequestsTest, WithoutAReadyClientEveryRequestHearsOneAtOnce)
{
    // Two states are tried in turn: a client that exists but is not ready, then a service that has
    // been closed.
    client_->ready = false;
    ExpectEveryOperationNotConnected(*service_);
    service_->Close();
    ExpectEveryOperationNotConnected(*service_);
    // Looked at after both passes, so it shows that neither state handed the client a request that
    // would wait for an answer.
    EXPECT_TRUE(made_.front()->requests.empty());
}

TEST_F(MarketRequestsTest, ListRequestsAskForTheKeyColumnFirst)
{
    auto request = std::make_shared<GetCommodityListRequest>();
    request->category = MarketCategory::DomesticStock;
    request->exchange_codes = {L"SH"};
    request->keywords = {L"浦发"};
    request->start_pos = 5;
    request->end_pos = 25;
    Outcome<GetCommodityListResponse> outcome;
    service_->GetCommodityList(request, outcome.Callback());
    pb::GetCommodityListRequest sent = SentRequest<pb::GetCommodityListRequest>(pb::MI_GET_COMMODITY_LIST);
    // The caller named no fields, yet the message still asks for the key column.
    EXPECT_THAT(sent.fields(), ElementsAre(pb::CLF_KEY));
    EXPECT_EQ(sent.category(), pb::MC_DOMESTIC_STOCK);
    EXPECT_THAT(sent.exchange_codes(), ElementsAre("SH"));
    EXPECT_THAT(sent.keywords(), ElementsAre("浦发"));
    EXPECT_EQ(sent.start_pos(), 5);
    EXPECT_EQ(sent.end_pos(), 25);
    // An index key without a code is not sent.
    EXPECT_FALSE(sent.has_index_key());
    // This request is never answered, so it is removed by hand before the next one is sent.
    client_->requests.clear();

    // The caller names the key column itself this time, and not in first place.
    request->fields = {pb::CLF_CHANGE_PERCENT, pb::CLF_KEY, pb::CLF_NAME};
    request->index_key = ParseCommodityKey("000300.SH.S");
    service_->GetCommodityList(request, outcome.Callback());
    sent = SentRequest<pb::GetCommodityListRequest>(pb::MI_GET_COMMODITY_LIST);
    // The key column is put in front without checking whether the caller already asked for it, so
    // three requested fields become four. The caller's own follow as key, name, change percent,
    // which is not the order they were written in.
    EXPECT_THAT(sent.fields(), ElementsAre(pb::CLF_KEY, pb::CLF_KEY, pb::CLF_NAME, pb::CLF_CHANGE_PERCENT));
    EXPECT_EQ(sent.index_key().code(), "000300");
    client_->requests.clear();

    auto custom = std::make_shared<GetCustomCommodityListRequest>();
    // Written with 600000 first, but the message below starts with 000001: keys travel in key
    // order, so a caller cannot rely on the order it gave.
    custom->keys = {ParseCommodityKey("600000.SH.S"), ParseCommodityKey("000001.SZ.S")};
    Outcome<GetCustomCommodityListResponse> customOutcome;
    service_->GetCustomCommodityList(custom, customOutcome.Callback());
    const auto sentCustom = SentRequest<pb::GetCustomCommodityListRequest>(pb::MI_GET_CUSTOM_COMMODITY_LIST);
    EXPECT_THAT(sentCustom.fields(), ElementsAre(pb::CLF_KEY));
    ASSERT_EQ(sentCustom.keys_size(), 2);
    EXPECT_EQ(sentCustom.keys(0).code(), "000001");
}

TEST_F(MarketRequestsTest, CandlePeriodsTravelInSecondsAndComeBackInMilliseconds)
{
    auto request = std::make_shared<GetCandleDataRequest>();
    request->key = ParseCommodityKey("600000.SH.S");
    // The record counts in milliseconds: 60000 / 1000 = 60 seconds, which the message carries as
    // the one-minute period.
    request->period = 60000;
    request->count = 120;
    Outcome<GetCandleDataResponse> outcome;
    service_->GetCandleData(request, outcome.Callback());
    const auto sent = SentRequest<pb::GetCandleDataRequest>(pb::MI_GET_CANDLE_DATA);
    EXPECT_EQ(sent.period(), pb::CP_ONE_MINUTE);
    EXPECT_EQ(sent.count(), 120);
    EXPECT_EQ(sent.key().exchange_code(), "SH");

    pb::GetCandleDataResponse reply;
    // Differs from the one-minute period that was asked for, so the check below shows that the
    // record takes its period from the reply and not from the request.
    reply.set_period(pb::CP_ONE_DAY);
    reply.set_base_price(9.5);
    Reply(reply);
    ASSERT_EQ(outcome.code, comm::Success);
    ASSERT_NE(outcome.response, nullptr);
    // One day in milliseconds: 24 * 60 * 60 * 1000 = 86400000. The product still fits a signed
    // 32-bit integer.
    EXPECT_EQ(outcome.response->period, 86400000);
    EXPECT_EQ(outcome.response->base_price, 9.5);
}

TEST_F(MarketRequestsTest, CandleItemsTakeTheValuesOfTheKeysType)
{
    // FillEveryField gives each field its number: turnover_rate 12.25, open_interest 13.
    const auto stock = SeriesOf<pb::GetCandleDataResponse>("600000.SH.S", &DataService::GetCandleData);
    // ASSERT stops the test here, since reading candles[0] of an empty list would be undefined.
    ASSERT_EQ(stock->candles.size(), 1u);
    // A fractional field carries its number plus 0.25 and a whole-number field the bare number, so
    // 7.25 can only have come from field 7. Two swapped fields would show up as wrong numbers.
    EXPECT_EQ(stock->candles[0].close, 7.25);
    EXPECT_EQ(stock->candles[0].values.stock.turnover_rate, 12.25);
    EXPECT_EQ(stock->candles[0].values.stock.after_hours_total_volume, 15);
    EXPECT_EQ(stock->candles[0].values.stock.after_hours_total_turnover, 16.25);

    // An option, a future and a spot contract, told apart by the last part of the key text, all
    // fill the same future values.
    for (const char* key : {"IO2406-C-3500.CFFEX.O", "IF2406.CFFEX.F", "AU9999.SGE.SP"}) {
        const auto derived = SeriesOf<pb::GetCandleDataResponse>(key, &DataService::GetCandleData);
        ASSERT_EQ(derived->candles.size(), 1u);
        EXPECT_EQ(derived->candles[0].values.future.open_interest, 13) << key;
        EXPECT_EQ(derived->candles[0].values.future.total_open_interest, 14) << key;
    }

    // The reply holds fields 13 and 14 here as well. The zeros below therefore mean that the
    // conversion skipped them for a forex key, while the common total_turnover was taken over.
    const auto forex = SeriesOf<pb::GetCandleDataResponse>("USDCNY.FX.FX", &DataService::GetCandleData);
    ASSERT_EQ(forex->candles.size(), 1u);
    EXPECT_EQ(forex->candles[0].total_turnover, 11.25);
    EXPECT_EQ(forex->candles[0].values.future.open_interest, 0);
    EXPECT_EQ(forex->candles[0].values.future.total_open_interest, 0);
}

TEST_F(MarketRequestsTest, OnlyAnOptionsMinutesCarryTheImpliedVolatility)
{
    // The key's type picks which fields are read: for an option 11, 13.25 and 15.25 come from
    // fields 11, 13 and 15.
    const auto option = SeriesOf<pb::GetMinuteDataResponse>("IO2406-C-3500.CFFEX.O", &DataService::GetMinuteData);
    ASSERT_EQ(option->minutes.size(), 1u);
    EXPECT_EQ(option->minutes[0].values.future.open_interest, 11);
    EXPECT_EQ(option->minutes[0].values.future.pre_settlement_price, 13.25);
    EXPECT_EQ(option->minutes[0].values.future.implied_volatility, 15.25);
    // The call-auction minutes are not taken over.
    EXPECT_TRUE(option->call_auction_minutes.empty());

    const auto future = SeriesOf<pb::GetMinuteDataResponse>("IF2406.CFFEX.F", &DataService::GetMinuteData);
    ASSERT_EQ(future->minutes.size(), 1u);
    EXPECT_EQ(future->minutes[0].values.future.pre_settlement_price, 13.25);
    // Field 15 was filled in this reply too, so 0 shows that it is left out for a future rather
    // than missing from the data.
    EXPECT_EQ(future->minutes[0].values.future.implied_volatility, 0);

    const auto stock = SeriesOf<pb::GetMinuteDataResponse>("600000.SH.S", &DataService::GetMinuteData);
    ASSERT_EQ(stock->minutes.size(), 1u);
    EXPECT_EQ(stock->minutes[0].price, 4.25);
    EXPECT_EQ(stock->minutes[0].values.stock.red_green_bar, 14.25);
}

TEST_F(MarketRequestsTest, TradeItemsKeepTheFuturesValuesInPlacesOfTheirOwn)
{
    // typed tells whether the key is a future. Both keys get equally filled elements, so any
    // difference in the record comes from the key's type.
    for (const auto& [key, typed] : {std::pair{"IF2406.CFFEX.F", true}, std::pair{"600000.SH.S", false}}) {
        const auto trades = SeriesOf<pb::GetTradeDetailDataResponse>(key, &DataService::GetTradeDetailData);
        ASSERT_EQ(trades->trade_details.size(), 1u) << key;
        const TradeDetailData& trade = trades->trade_details[0];
        // Direction is common to both types. The three values after it are expected only for the
        // future and must stay 0 for the stock.
        EXPECT_EQ(trade.direction, 7) << key;
        EXPECT_EQ(trade.nature, typed ? 8 : 0) << key;
        EXPECT_EQ(trade.total_open_interest, typed ? 10 : 0) << key;
        EXPECT_EQ(trade.pre_settlement_price, typed ? 11.25 : 0) << key;
    }
}

TEST_F(MarketRequestsTest, ResultCodesFollowTheReply)
{
    // One request and one Outcome serve all five exchanges of this test. Responses must therefore
    // be checked before the next send, while calls keeps adding up.
    auto request = std::make_shared<GetStockCapitalFlowDataRequest>();
    Outcome<GetStockCapitalFlowDataResponse> outcome;

    service_->GetStockCapitalFlowData(request, outcome.Callback());
    pb::GetStockCapitalFlowDataResponse refused;
    // The transport reports Success and the refusal stands only inside the reply, so the service
    // has to turn RC_ERROR into ServerError itself.
    refused.mutable_response_info()->set_code(pb::RC_ERROR);
    refused.mutable_response_info()->set_message("没有数据");
    // An item is put into the refused reply to show that it is dropped.
    comm::test::FillEveryField(*refused.add_items());
    Reply(refused);
    EXPECT_EQ(outcome.code, comm::ServerError);
    // A refusal still delivers a response, so that the caller can read the server's code and
    // message from info.
    ASSERT_NE(outcome.response, nullptr);
    EXPECT_EQ(outcome.response->info.code, 1);
    EXPECT_EQ(outcome.response->info.message, L"没有数据");
    EXPECT_TRUE(outcome.response->items.empty());

    service_->GetStockCapitalFlowData(request, outcome.Callback());
    // This reply carries no response_info at all, which counts as success with code 0 and an empty
    // message.
    pb::GetStockCapitalFlowDataResponse plain;
    comm::test::FillEveryField(*plain.add_items());
    Reply(plain);
    EXPECT_EQ(outcome.code, comm::Success);
    EXPECT_EQ(outcome.response->info.code, 0);
    EXPECT_EQ(outcome.response->info.message, L"");
    ASSERT_EQ(outcome.response->items.size(), 1u);
    EXPECT_EQ(outcome.response->items[0].super_volume, 2);
    EXPECT_EQ(outcome.response->items[0].small_amount_out, 25.25);

    // In the first body 0x0a opens field 1 as a length-delimited value, and 0xff is a length byte
    // that promises another one which never comes, so parsing fails although the transport
    // reported Success. The other two are transport failures, whose codes are passed on unchanged.
    for (const auto& [code, body, expected] : {std::tuple{comm::Success, std::string("\x0a\xff"), comm::UnreadableReply},
                                               std::tuple{comm::TimedOut, std::string(), comm::TimedOut},
                                               std::tuple{comm::NotConnected, std::string(), comm::NotConnected}}) {
        service_->GetStockCapitalFlowData(request, outcome.Callback());
        Answer(code, body);
        EXPECT_EQ(outcome.code, expected);
        // The exchange before this loop left a response in the Outcome, so null here must have
        // been delivered by the callback.
        EXPECT_EQ(outcome.response, nullptr);
    }
    // One refused reply, one plain reply and three from the loop: 1 + 1 + 3 = 5. Each request was
    // answered exactly once.
    EXPECT_EQ(outcome.calls, 5);
}

TEST_F(MarketRequestsTest, RepliesBecomeRecordsWithTheirTextsInUtf16)
{
    auto info = std::make_shared<GetCommodityInfoRequest>();
    info->category = MarketCategory::DomesticStock;
    info->keys = {ParseCommodityKey("600000.SH.S")};
    Outcome<GetCommodityInfoResponse> infoOutcome;
    service_->GetCommodityInfo(info, infoOutcome.Callback());
    const auto sentInfo = SentRequest<pb::GetCommodityInfoRequest>(pb::MI_GET_COMMODITY_INFO);
    EXPECT_EQ(sentInfo.category(), pb::MC_DOMESTIC_STOCK);
    ASSERT_EQ(sentInfo.keys_size(), 1);
    pb::GetCommodityInfoResponse infoReply;
    infoReply.set_category(pb::MC_DOMESTIC_STOCK);
    *infoReply.add_infos() = comm::test::FullCommodityInfo(pb::CT_STOCK, "600000");
    *infoReply.add_infos() = comm::test::FullCommodityInfo(pb::CT_STOCK, "600001");
    Reply(infoReply);
    // Two infos are sent and the second is examined, which shows that the records keep the order
    // of the reply and that more than the first is converted.
    ASSERT_EQ(infoOutcome.response->infos.size(), 2u);
    EXPECT_EQ(infoOutcome.response->infos[1]->category, MarketCategory::DomesticStock);
    EXPECT_STREQ(infoOutcome.response->infos[1]->key.code, "600001");

    auto search = std::make_shared<SearchCommodityRequest>();
    search->keyword = L"浦发";
    search->categories = {MarketCategory::DomesticStock, MarketCategory::DomesticFuture};
    Outcome<SearchCommodityResponse> searchOutcome;
    service_->SearchCommodity(search, searchOutcome.Callback());
    const auto sentSearch = SentRequest<pb::SearchCommodityRequest>(pb::MI_SEARCH_COMMODITY);
    // The wide keyword has become UTF-8. The narrow literal matches only if the compiler also
    // encodes such literals as UTF-8.
    EXPECT_EQ(sentSearch.keyword(), "浦发");
    // The categories keep the caller's order, stock before future.
    EXPECT_THAT(sentSearch.categories(), ElementsAre(pb::MC_DOMESTIC_STOCK, pb::MC_DOMESTIC_FUTURE));
    pb::SearchCommodityResponse searchReply;
    pb::SearchCommodityData* found = searchReply.add_items();
    found->mutable_key()->set_code("600000");
    found->set_name("浦发银行");
    found->set_py_name("PFYH");
    found->set_margin_trading(true);
    Reply(searchReply);
    ASSERT_EQ(searchOutcome.response->items.size(), 1u);
    EXPECT_EQ(searchOutcome.response->items[0].name, L"浦发银行");
    EXPECT_EQ(searchOutcome.response->items[0].py_name, L"PFYH");
    EXPECT_TRUE(searchOutcome.response->items[0].margin_trading);

    auto list = std::make_shared<GetCommodityListRequest>();
    Outcome<GetCommodityListResponse> listOutcome;
    service_->GetCommodityList(list, listOutcome.Callback());
    pb::GetCommodityListResponse listReply;
    // Added with the name first. The record holds the fields as a set, so their order in the reply
    // is lost.
    listReply.add_fields(pb::CLF_NAME);
    listReply.add_fields(pb::CLF_KEY);
    listReply.set_total_count(200);
    *listReply.add_items() = comm::test::FullListItem(pb::CT_STOCK, "600000");
    Reply(listReply);
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(listOutcome.response->fields, (std::set<std::int16_t>{pb::CLF_KEY, pb::CLF_NAME}));
    // The total is taken from the reply and not counted: it is 200 although one item arrived.
    EXPECT_EQ(listOutcome.response->total_count, 200);
    ASSERT_EQ(listOutcome.response->items.size(), 1u);
    EXPECT_STREQ(listOutcome.response->items[0]->key.code, "600000");
}

TEST_F(MarketRequestsTest, AnEmptyRequestIsSentAsDefaultsAndAnEmptyCallbackIsNeverCalled)
{
    std::shared_ptr<GetMinuteDataRequest> none;
    service_->GetMinuteData(none, nullptr);
    // The returned message is not needed; the call is made for its checks that one request went
    // out, with this id and a readable body.
    SentRequest<pb::GetMinuteDataRequest>(pb::MI_GET_MINUTE_DATA);
    // Nothing but the all-zero key, which is written as an empty key message.
    EXPECT_EQ(client_->requests.back().body, std::string("\x0a\x00", 2));
    // Answer insists on a handler, so the service must have given the client one even without a
    // caller's callback. Running it must not invoke the empty function, which would throw
    // std::bad_function_call.
    Reply(pb::GetMinuteDataResponse());
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
