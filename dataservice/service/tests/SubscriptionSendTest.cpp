// What the data service sends to its push server when groups subscribe and release instruments and
// when the push connection comes up, and what it keeps of the ticks the server pushes.

#include "FakeCommClient.h"
#include "SampleMessages.h"

#include "dataservice/protobuf/Converters.h"
#include "dataservice/protobuf/TcpCommClient.h"
#include "dataservice/protobuf/market.pb.h"

namespace norvane::tessel::dataservice::test {

namespace {

namespace pb = norvane::server::protobuf;

constexpr int kSubscribe = pb::MI_SUBSCRIBE_TICK_DATA;
constexpr int kUnsubscribe = pb::MI_UNSUBSCRIBE_TICK_DATA;

// A subscription change as the id and the text forms of its keys, in body order.
struct Change {
    int id;
    std::vector<std::string> keys;

    bool operator==(const Change&) const = default;
};

// Lets the test library print a Change readably when a comparison fails. It is found by argument
// lookup, so it must stay in the namespace of Change.
std::ostream& operator<<(std::ostream& out, const Change& change)
{
    out << change.id << " [";
    for (const std::string& key : change.keys) {
        out << ' ' << key;
    }
    return out << " ]";
}

// Tests act on the service and then call Sent, which empties the push client's record. Each call
// therefore shows just the effect of the steps since the one before, and a test may call it only
// to discard what its preparation sent.
class SubscriptionSendTest : public FakeClientTest {
protected:
    // The changes the push client was sent since the last call. A change must be a subscription
    // request that holds keys and nothing else.
    std::vector<Change> Sent()
    {
        std::vector<Change> changes;
        // The exchange takes the packets and leaves an empty list behind in one step.
        for (const FakeCommClient::Packet& packet : std::exchange(push_->subscriptions, {})) {
            pb::SubscribeTickDataRequest request;
            EXPECT_TRUE(request.ParseFromString(packet.body));
            // The flag and the field list must stay unset, so a change names its keys and never
            // asks for everything.
            EXPECT_FALSE(request.is_full_subscribe());
            EXPECT_EQ(request.fields_size(), 0);
            Change change{packet.id, {}};
            for (const pb::CommodityKey& message : request.keys()) {
                CommodityKey key;
                // Keys are turned back into text, so that expectations and failure messages read
                // like the keys used in the tests.
                comm::ConvertCommodityKey(message, key);
                change.keys.push_back(CommodityKeyToString(key));
            }
            changes.push_back(std::move(change));
        }
        return changes;
    }

    void SetUp() override
    {
        FakeClientTest::SetUp();
        push_ = &Connected(ServerType::Push);
    }

    // Not owned; set in SetUp to the push client that Connected returns.
    FakeCommClient* push_ = nullptr;
    CommodityKey a_ = ParseCommodityKey("600000.SH.S");
    CommodityKey b_ = ParseCommodityKey("600001.SH.S");
    CommodityKey c_ = ParseCommodityKey("000001.SZ.S");
};

TEST_F(SubscriptionSendTest, OnlyTheFirstHolderSubscribesAndOnlyTheLastCancels)
{
    service_->SubscribeTickData(L"g1", a_, false);
    EXPECT_EQ(Sent(), (std::vector<Change>{{kSubscribe, {"600000.SH.S"}}}));
    service_->SubscribeTickData(L"g2", a_, false);
    // Repeats the subscription of the same group. If holders were counted per call, the single
    // release by g2 below would not cancel.
    service_->SubscribeTickData(L"g2", a_, false);
    EXPECT_EQ(Sent(), std::vector<Change>());
    service_->UnsubscribeTickData(L"g1", a_);
    EXPECT_EQ(Sent(), std::vector<Change>());
    // Releasing what the group does not hold, or a group that holds nothing, sends nothing.
    service_->UnsubscribeTickData(L"g1", a_);
    service_->UnsubscribeTickData(L"nobody");
    EXPECT_EQ(Sent(), std::vector<Change>());
    service_->UnsubscribeTickData(L"g2", a_);
    // Only now has the last of the two groups let go, so a single cancellation goes out.
    EXPECT_EQ(Sent(), (std::vector<Change>{{kUnsubscribe, {"600000.SH.S"}}}));
}

TEST_F(SubscriptionSendTest, ReplacingSendsTheNewKeysThenTheReleasedOnes)
{
    std::vector<CommodityKey> first{a_, b_};
    service_->SubscribeTickData(L"g", first, true);
    EXPECT_EQ(Sent(), (std::vector<Change>{{kSubscribe, {"600000.SH.S", "600001.SH.S"}}}));
    std::vector<CommodityKey> second{b_, c_};
    service_->SubscribeTickData(L"g", second, true);
    // From {a_, b_} to {b_, c_}: c_ is subscribed first, then a_ is released, in two messages. b_
    // is in neither, so its ticks are not interrupted.
    EXPECT_EQ(Sent(), (std::vector<Change>{{kSubscribe, {"000001.SZ.S"}}, {kUnsubscribe, {"600000.SH.S"}}}));
    // The same keys again change nothing.
    service_->SubscribeTickData(L"g", second, true);
    EXPECT_EQ(Sent(), std::vector<Change>());
    service_->RemoveGroup(L"g");
    // Removing the group releases both of its keys in one message, in key order and not in the
    // order they were given.
    EXPECT_EQ(Sent(), (std::vector<Change>{{kUnsubscribe, {"000001.SZ.S", "600001.SH.S"}}}));
}

TEST_F(SubscriptionSendTest, IndexSubscriptionsSendNothingButReachTheServerOnTheNextConnection)
{
    std::vector<CommodityKey> index{ParseCommodityKey("399001.SZ.S"), ParseCommodityKey("000001.SH.S")};
    service_->SubscribeIndexData(L"index", index, false);
    service_->SubscribeIndexData(L"index", c_, true);
    service_->SetQXIndexEventHandler(L"index", [](TickType, std::shared_ptr<QXIndexSnapShot>&) {});
    service_->SubscribeIndexData(L"399006.SZ.S");
    EXPECT_EQ(Sent(), std::vector<Change>());
    // Going down and up again stands for a new connection, which makes the service send what it
    // has registered.
    push_->Report(false);
    push_->Report(true);
    // Only the key given to the one-argument call is sent. Those subscribed under the group name,
    // c_ among them, are not.
    EXPECT_EQ(Sent(), (std::vector<Change>{{kSubscribe, {"399006.SZ.S"}}}));
}

TEST_F(SubscriptionSendTest, EveryNewPushConnectionGetsTheWholeRegistryInKeyOrder)
{
    std::vector<CommodityKey> keys{b_, a_};
    service_->SubscribeTickData(L"g1", keys, false);
    service_->SubscribeTickData(L"g2", c_, false);
    service_->SubscribeTickData(L"g3", a_, false);
    // Drops the messages of the preparation, so that the checks below see only what the connection
    // changes cause.
    Sent();
    std::vector<bool> heard;
    service_->SetConnectEventHandler(L"watch", [&](ServerType type, bool connected) {
        if (type == ServerType::Push) {
            heard.push_back(connected);
        }
    });

    push_->Report(false);
    EXPECT_EQ(Sent(), std::vector<Change>());
    // Changes made while the connection is down are handed to the client, which drops them.
    service_->UnsubscribeTickData(L"g1", b_);
    // Only empties the record of the fake client, which keeps what it is given while the
    // connection is down.
    Sent();
    push_->Report(true);
    // What is left is a_ with g1 and g3 and c_ with g2. The release made while down is respected,
    // and a_ is sent once although two groups hold it.
    EXPECT_EQ(Sent(), (std::vector<Change>{{kSubscribe, {"000001.SZ.S", "600000.SH.S"}}}));
    // The first true comes from setting the handler, which reports the present state at once;
    // false and true follow from the two reports.
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));

    service_->RemoveGroup(L"g1");
    service_->RemoveGroup(L"g2");
    service_->RemoveGroup(L"g3");
    Sent();
    push_->Report(true);
    // With no keys registered nothing is sent, not even a message with an empty list.
    EXPECT_EQ(Sent(), std::vector<Change>());
}

TEST_F(SubscriptionSendTest, OnlyThePushClientCarriesSubscriptions)
{
    FakeCommClient& requests = Connected(ServerType::Request);
    requests.Report(true);
    service_->SubscribeTickData(L"g", a_, false);
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_TRUE(requests.subscriptions.empty());
    // The request client gets no push handler either, so ticks can reach the service only through
    // the push client.
    EXPECT_FALSE(requests.pushHandler);
}

TEST_F(SubscriptionSendTest, APushedTickBecomesTheLastTickOfItsInstrument)
{
    // The handler is in place once the client is connected. This test never subscribes, so keeping
    // a tick does not depend on a subscription.
    ASSERT_TRUE(push_->pushHandler);
    EXPECT_EQ(service_->GetLastTick(a_), nullptr);
    pb::PushTickData push;
    *push.add_ticks() = comm::test::FullTick(pb::CT_STOCK, "600000");
    *push.add_ticks() = comm::test::FullTick(pb::CT_FUTURE, "IF2406");
    push_->pushHandler(comm::Success, pb::MI_PUSH_TICK_DATA, push.SerializeAsString());
    const std::shared_ptr<CommodityTickDataSet> tick = service_->GetLastTick(a_);
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->tick.last_price, push.ticks(0).last_price());
    // The sample ticks carry the exchange SH for the future as well, hence this key. Both ticks of
    // the one message are kept.
    EXPECT_NE(service_->GetLastTick(ParseCommodityKey("IF2406.SH.F")), nullptr);

    // A newer tick replaces the last one; other ids and unreadable bodies change nothing.
    push.mutable_ticks(0)->set_last_price(12.5);
    push_->pushHandler(comm::Success, pb::MI_PUSH_TICK_DATA, push.SerializeAsString());
    // 99 is sent only under another message id, so finding it afterwards would mean that the id
    // was ignored.
    push.mutable_ticks(0)->set_last_price(99);
    push_->pushHandler(comm::Success, pb::MI_PUSH_TICK_DATA + 1, push.SerializeAsString());
    // The body announces a field of five bytes and then ends, so it cannot be parsed and the tick
    // with 12.5 stays.
    push_->pushHandler(comm::Success, pb::MI_PUSH_TICK_DATA, "\x0a\x05");
    EXPECT_EQ(service_->GetLastTick(a_)->tick.last_price, 12.5);
    // A null event has to be tolerated; getting past this call is the whole check.
    service_->OnPushTickEvent(nullptr);
}

TEST_F(SubscriptionSendTest, AServerListTheClientRefusesKeepsTheClientThereWas)
{
    detail::SetCommClientMaker([this](const std::vector<comm::ServerAddress>& servers) {
        // The list is checked as the real client checks it.
        comm::TcpCommClient check(servers);
        // Reached only if the check above did not throw, so the size of made_ counts the lists
        // that were accepted.
        made_.push_back(std::make_shared<FakeCommClient>(servers));
        return made_.back();
    });
    service_->SetServerAddress(ServerType::Push,
                               {comm::ServerAddress(L"long", "127.0.0.1", "9000", std::string(21, 'i'), "secret")});
    // The access id has 21 characters against a limit of 20 bytes. No second client is made and
    // the first is not closed, so a refused list costs no connection.
    EXPECT_EQ(made_.size(), 1u);
    EXPECT_EQ(push_->closes, 0);
    EXPECT_EQ(CountMessages(L"The market-server client of type 1 keeps its servers: the access id of a market "
                            L"server is longer than 20 bytes"),
              1);
    // The kept client must still work: the subscription goes out through it.
    service_->SubscribeTickData(L"g", a_, false);
    EXPECT_EQ(Sent().size(), 1u);
    service_->SetServerAddress(ServerType::Push,
                               {comm::ServerAddress(L"edge", "127.0.0.1", "9000", std::string(20, 'i'), "secret")});
    // Exactly 20 characters are still accepted. Now a second client is made and the one before it
    // is closed once.
    EXPECT_EQ(made_.size(), 2u);
    EXPECT_EQ(push_->closes, 1);
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
