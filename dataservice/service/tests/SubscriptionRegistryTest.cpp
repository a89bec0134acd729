/*
 * Exercises the bookkeeping that decides when a subscription has to be sent, with no connection
 * involved. The registry records which group holds which key, and each change reports only the
 * keys that gained their first holder or lost their last. Each test starts with an empty registry
 * and applies changes in order, checking the reported keys against the counts that remain.
 */
#include "dataservice/service/SubscriptionRegistry.h"

#include <gtest/gtest.h>

namespace norvane::tessel::dataservice::test {

namespace {

using detail::SubscriptionRegistry;

CommodityKey Key(const char* text)
{
    return ParseCommodityKey(text);
}

std::set<CommodityKey> Keys(std::initializer_list<const char*> texts)
{
    std::set<CommodityKey> keys;
    for (const char* text : texts) {
        keys.insert(Key(text));
    }
    return keys;
}

// Built before main runs, so parsing a key must not depend on globals of other source files, which
// may not be initialised yet.
const CommodityKey A = Key("600000.SH.S");
const CommodityKey B = Key("600001.SH.S");
const CommodityKey C = Key("000001.SZ.S");

TEST(SubscriptionRegistryTest, CountsGroupsPerKeyAndReportsOnlyFirstAndLastHolders)
{
    SubscriptionRegistry registry;
    SubscriptionRegistry::Changes changes = registry.Subscribe(L"g1", {A}, false);
    EXPECT_EQ(changes.subscribed, Keys({"600000.SH.S"}));
    EXPECT_TRUE(changes.unsubscribed.empty());
    changes = registry.Subscribe(L"g2", {A}, false);
    EXPECT_TRUE(changes.subscribed.empty());
    // The count is of groups, not of calls: g1 and g2 make 2.
    EXPECT_EQ(registry.Count(A), 2);

    // Adding a key the group holds changes nothing.
    changes = registry.Subscribe(L"g1", {A, A}, false);
    EXPECT_TRUE(changes.subscribed.empty());
    EXPECT_EQ(registry.Count(A), 2);

    // g2 still holds the key, so this release lowers the count from 2 to 1 and reports nothing.
    EXPECT_TRUE(registry.Unsubscribe(L"g1", {A}).empty());
    EXPECT_EQ(registry.Count(A), 1);
    EXPECT_EQ(registry.Unsubscribe(L"g2", {A}), Keys({"600000.SH.S"}));
    EXPECT_EQ(registry.Count(A), 0);
    EXPECT_TRUE(registry.Keys().empty());
    // Releasing a key the group does not hold changes nothing.
    EXPECT_TRUE(registry.Unsubscribe(L"g2", {A, B}).empty());
}

TEST(SubscriptionRegistryTest, ReplacingAddsTheNewKeysAndReleasesTheDroppedOnes)
{
    SubscriptionRegistry registry;
    registry.Subscribe(L"g", {A, B}, false);
    const SubscriptionRegistry::Changes changes = registry.Subscribe(L"g", {B, C}, true);
    // Going from {A, B} to {B, C}, only C gains a first holder and only A loses its last. B is in
    // neither list and its count stays 1.
    EXPECT_EQ(changes.subscribed, std::set<CommodityKey>{C});
    EXPECT_EQ(changes.unsubscribed, std::set<CommodityKey>{A});
    EXPECT_EQ(registry.Count(B), 1);
    EXPECT_EQ(registry.GroupKeys(L"g"), (std::set<CommodityKey>{B, C}));
    // Keys come in key order, not in the order they were added: 000001 before 600001.
    EXPECT_EQ(registry.Keys(), (std::vector<CommodityKey>{C, B}));
}

TEST(SubscriptionRegistryTest, ReplacingWithNothingReleasesTheGroupButKeysOthersHold)
{
    SubscriptionRegistry registry;
    registry.Subscribe(L"g", {A, B}, false);
    registry.Subscribe(L"other", {B}, false);
    // Only the replace flag gives the empty set a meaning here: everything the group held is
    // released.
    const SubscriptionRegistry::Changes changes = registry.Subscribe(L"g", {}, true);
    EXPECT_TRUE(changes.subscribed.empty());
    // B was released by this group too, but the other group keeps it, so its count goes from 2 to
    // 1 and it is not reported.
    EXPECT_EQ(changes.unsubscribed, std::set<CommodityKey>{A});
    EXPECT_EQ(registry.Count(B), 1);
    EXPECT_TRUE(registry.GroupKeys(L"g").empty());
    EXPECT_EQ(registry.Keys(), std::vector<CommodityKey>{B});
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
