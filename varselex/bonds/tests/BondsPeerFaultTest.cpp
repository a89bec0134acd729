/*
 * Downloads from a peer that fails in a different way in each case, and checks that the failure
 * leaves an empty table and the old file. A download from a sound peer follows within the same
 * case and must fill both, which shows that the failure left nothing behind that blocks the next
 * one. A short time-out keeps the cases in which the peer holds the connection open from taking
 * long.
 */
#include "BondsFixture.h"

#include <marlet/sim/Universe.h>

namespace norvane::tessel::test {
namespace {

class BondsPeerFaultTest : public BondsTest {
protected:
    void SetUp() override
    {
        BondsTest::SetUp();
        BondTable::SetTimeout(std::chrono::milliseconds(500));
    }
    void TearDown() override
    {
        BondTable::SetTimeout(std::chrono::seconds(5));
        BondsTest::TearDown();
    }
};

TEST_F(BondsPeerFaultTest, AFailedAnswerKeepsTheOldFileAndTheNextDownloadWorks)
{
    using Mode = BondListPeer::Mode;
    const struct {
        Mode mode;
        const char* name;
    } cases[] = {
        {Mode::Silent, "accepted, never answered"}, {Mode::Cut, "dropped after whole elements"},
        {Mode::Stall, "cut short, held open"},      {Mode::WrongLength, "a length over the body"},
        {Mode::WrongType, "an object for the list"},
    };
    const std::string sound = BondListPeer::BondList(tolm::sim::Universe(1));
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        BondListPeer::Options options;
        options.mode = each.mode;
        DownloadFrom(options);
        // From the second case on, the sound download of the case before has filled the table, so
        // a failed download must also empty it.
        EXPECT_TRUE(BondTable::Empty());
        EXPECT_EQ(ReadFile(BondFile()), kOldList);

        DownloadFrom({});
        EXPECT_FALSE(BondTable::Empty());
        EXPECT_EQ(ReadFile(BondFile()), sound);
        // Puts the old list back, so that the next case can tell a kept file from a replaced one.
        WriteFile(BondFile(), kOldList);
    }
}

}  // namespace
}  // namespace norvane::tessel::test
