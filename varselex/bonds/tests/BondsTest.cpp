/*
 * Checks what a download from a local peer leaves in the bond table and in the file, and what the
 * bond information then makes of that file. The two are filled separately: the download fills the
 * table and replaces the file, while the information changes when GetBondsInfo reads the file, so
 * a test calls that after the download or after writing a list itself. Expected values come from
 * the simulated universe of the peer's seed or from short lists written in the test. Failed
 * downloads must leave the table empty and the old file readable.
 */
#include "varselex/bonds/BondInformation.h"
#include "varselex/bonds/BondTable.h"

#include "BondsFixture.h"

#include "tesselcore/runtime/Utility.h"

#include <marlet/sim/Universe.h>

#include <boost/asio/ip/tcp.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST_F(BondsTest, TheUniversesBondsBecomeTheTableAndTheFile)
{
    // Seed 1 matches what a peer with default options serves, which the comparison with the file
    // below depends on.
    const tolm::sim::Universe universe(1);
    EXPECT_EQ(DownloadFrom({}), "");
    std::map<std::string, BondRelation> expected;
    std::size_t bonds = 0;
    for (const tolm::sim::Instrument& bond : universe.instruments()) {
        if (bond.kind == tolm::sim::InstrumentKind::Bond && !bond.underlyingCode.empty()) {
            ++bonds;
            // Just the keys matter here. A stock with several bonds takes one key, so the size of
            // the map is the number of entries the table should have.
            expected[bond.code] = BondRelation{};
            expected[bond.underlyingCode] = BondRelation{};
            const auto entries = BondTable::Entries();
            ASSERT_EQ(entries.count(bond.code), 1u);
            EXPECT_STREQ(entries.at(bond.code).code, bond.underlyingCode.c_str());
            EXPECT_STREQ(entries.at(bond.code).kind, "STOCK");
            EXPECT_STREQ(entries.at(bond.code).market, bond.market.c_str());
            // Half a unit of the third decimal, so a price rounded to three decimals in the list
            // still passes.
            EXPECT_NEAR(entries.at(bond.code).conversionPrice, bond.conversionPrice, 0.0005);
        }
    }
    // Without a bond in the universe the checks in the loop would pass without having run.
    ASSERT_GT(bonds, 0u);
    EXPECT_EQ(BondTable::Entries().size(), expected.size());
    EXPECT_EQ(ReadFile(BondFile()), BondListPeer::BondList(universe));

    BondInformation& information = *BondInformation::GetInstance();
    information.GetBondsInfo();
    // The second read adds its items to those of the first, hence 2 * bonds items. The map is
    // keyed by the bond code, so reading the same bonds again does not make it grow.
    information.GetBondsInfo();
    EXPECT_EQ(information.m_Items.size(), 2 * bonds);
    EXPECT_EQ(information.m_BondToStock.size(), bonds);
}

// In the lists of several universes the bond table and the bond information relate every bond to its
// stock and every stock to the bond the list names last; each always-listed stock has the two bonds its
// universe gives it, so that a stock with a first and a last bond exists on every seed.
TEST_F(BondsTest, TheTableAndTheInformationRelateEachCodeAsTheUniverseDoes)
{
    for (const std::uint64_t seed : {1u, 5u, 7u, 12u}) {
        SCOPED_TRACE(seed);
        BondTable::Clear();
        BondInformation& information = *BondInformation::GetInstance();
        // Reading adds to the items already there, so the information is emptied before the next
        // seed's list.
        information.Clear();
        BondListPeer::Options options;
        options.seed = seed;
        EXPECT_EQ(DownloadFrom(options), "");
        information.GetBondsInfo();
        const auto entries = BondTable::Entries();
        std::map<std::string, std::vector<std::string>> bondsOfStock;
        const tolm::sim::Universe universe(seed);
        for (const tolm::sim::Instrument& bond : universe.instruments()) {
            if (bond.kind != tolm::sim::InstrumentKind::Bond) {
                continue;
            }
            // The market goes in front of the code, as in "SH600000", so equal codes of two
            // markets stay apart; substr(2) below takes its two letters off again.
            bondsOfStock[bond.market + bond.underlyingCode].push_back(bond.code);
            EXPECT_EQ(information.GetRelatedCode(Utility::ConvertString(bond.code)), Utility::ConvertString(bond.underlyingCode));
        }
        for (const auto& [stock, bonds] : bondsOfStock) {
            const std::string code = stock.substr(2);
            ASSERT_EQ(entries.count(code), 1u) << stock;
            EXPECT_EQ(entries.at(code).code, bonds.back()) << stock;
            // The information picks the largest bond code and the table the last one listed. Both
            // can equal bonds.back() because the last bond of a stock in these universes is also
            // its largest.
            EXPECT_EQ(information.GetRelatedCode(Utility::ConvertString(code)), Utility::ConvertString(bonds.back())) << stock;
        }
        // operator[] adds an empty list for a missing stock, so its absence shows as a size of 0
        // and not as an exception.
        EXPECT_EQ(bondsOfStock["SH600000"].size(), 2u);
        EXPECT_EQ(bondsOfStock["SZ000001"].size(), 2u);
    }
}

TEST_F(BondsTest, TwoBondsOfOneStockGiveThreeEntriesAndTheStockNamesTheSecond)
{
    BondListPeer::Options options;
    // The two elements differ in form on purpose of the checks below: one price is text and the
    // other a number, one market is a known name and the other is not, and one has an empty worth,
    // which reads as 0.
    options.body = R"([{"bondCode":"123001","secCode":"300001","market":"深交所","conversionPrice":"8.5","worth":""},)"
                   R"({"bondCode":"123002","secCode":"300001","market":"other","conversionPrice":9}])";
    DownloadFrom(options);
    const auto entries = BondTable::Entries();
    // One entry for each of the two bonds and one for the stock they share, which the second bond
    // overwrites with its own code and its price of 9.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_STREQ(entries.at("300001").code, "123002");
    EXPECT_STREQ(entries.at("300001").kind, "BOND");
    EXPECT_EQ(entries.at("300001").conversionPrice, 9);
    EXPECT_STREQ(entries.at("123001").market, "SZ");
    EXPECT_STREQ(entries.at("123002").market, "SZ");
    BondInformation& information = *BondInformation::GetInstance();
    information.GetBondsInfo();
    ASSERT_EQ(information.m_Items.size(), 2u);
    EXPECT_EQ(information.m_Items[0].worth, 0.0);
    EXPECT_EQ(information.m_Items[0].conversionPrice, 8.5);
    // Unlike the table, the information keeps both bonds of the stock, in list order.
    EXPECT_THAT(information.m_StockToBonds.at(L"300001"), ElementsAre(L"123001", L"123002"));
}

// The order of the list says nothing: a stock with several bonds relates to the largest code.
TEST_F(BondsTest, AStocksRelatedCodeIsItsNumericallyLargestBond)
{
    // Written straight to the file without a download, since the information reads the file and
    // not the table. The largest number, 113100, is neither first nor last of its stock.
    WriteFile(BondFile(), R"([{"bondCode":"113090","secCode":"600030"},{"bondCode":"113100","secCode":"600030"},)"
                          R"({"bondCode":"113080","secCode":"600030"},{"bondCode":"99999","secCode":"600030"},)"
                          R"({"bondCode":"1131AB","secCode":"600030"},{"bondCode":"12X","secCode":"600040"},)"
                          R"({"bondCode":"127001","secCode":"000001"}])");
    BondInformation& information = *BondInformation::GetInstance();
    information.GetBondsInfo();
    EXPECT_THAT(information.m_StockToBonds.at(L"600030"), ElementsAre(L"113090", L"113100", L"113080", L"99999", L"1131AB"));
    // Compared as text, 99999 and 1131AB would both come after 113100. As numbers 99999 is
    // smaller, and 1131AB, which is no number, does not win.
    EXPECT_EQ(information.GetRelatedCode(L"600030"), L"113100");
    // A code that is no number is still returned when the stock has no other bond.
    EXPECT_EQ(information.GetRelatedCode(L"600040"), L"12X");
    EXPECT_EQ(information.GetRelatedCode(L"000001"), L"127001");
    EXPECT_EQ(information.GetRelatedCode(L"113080"), L"600030");
    // A code in neither direction of the relation gives an empty string.
    EXPECT_EQ(information.GetRelatedCode(L"600031"), L"");
}

TEST_F(BondsTest, AFailedOrBrokenAnswerKeepsTheOldFile)
{
    int closed = 0;
    {
        // The inner block ends the acceptor's life before the download starts, so the port no
        // longer accepts connections.
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        closed = probe.local_endpoint().port();
    }
    BondTable::SetServiceHost("127.0.0.1:" + std::to_string(closed));
    ::testing::internal::CaptureStderr();
    BondTable::Download();
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("curl_easy_perform() failed: "));
    EXPECT_TRUE(BondTable::Empty());
    EXPECT_EQ(ReadFile(BondFile()), kOldList);

    const std::pair<BondListPeer::Mode, const char*> answers[] = {
        {BondListPeer::Mode::Garbage, "is no bond list"},
        {BondListPeer::Mode::EmptyArray, "an empty bond list"},
        {BondListPeer::Mode::Close, "curl_easy_perform() failed: "},
        {BondListPeer::Mode::ServerError, "HTTP status 500"},
    };
    for (const auto& [mode, said] : answers) {
        SCOPED_TRACE(said);
        BondListPeer::Options options;
        options.mode = mode;
        const std::string errors = DownloadFrom(options);
        EXPECT_TRUE(BondTable::Empty());
        EXPECT_EQ(ReadFile(BondFile()), kOldList);
        EXPECT_THAT(errors, HasSubstr(said));
    }
    // The old file is still read.
    BondInformation::GetInstance()->GetBondsInfo();
    // The pair comes from kOldList, the list that SetUp wrote, so the file is whole and readable
    // after all the failures.
    EXPECT_EQ(BondInformation::GetInstance()->m_BondToStock.at(L"110001"), L"600001");
}

TEST_F(BondsTest, AnOldFileThatCannotBeDeletedIsStillReplacedWhole)
{
    // Takes the write permission from the file alone. Writing into it would now fail for an
    // ordinary user, while replacing it by a rename depends on the permissions of the folder,
    // which stay as they were.
    std::filesystem::permissions(BondFile(), std::filesystem::perms::owner_read);
    DownloadFrom({});
    EXPECT_EQ(ReadFile(BondFile()), BondListPeer::BondList(tolm::sim::Universe(1)));
    // No temporary file may stay beside the new list.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Resources" / "config" / "BondsInfo.tmp"));
}

}  // namespace
}  // namespace norvane::tessel::test
