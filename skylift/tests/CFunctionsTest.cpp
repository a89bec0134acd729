// The C functions of Skylift, through the shared library as its users link it. They run in an
// executable of their own, because the client that connectInit creates lives until the process ends.

#include "skylift/Skylift.h"
#include "skylift/sim/UpWellPeer.h"

#include <gtest/gtest.h>

namespace {

using skylift::sim::UpWellPeer;

TEST(SkyliftCFunctions, ServeTheFirstClientOnly) {
    char buffer[8] = "unset";
    EXPECT_EQ(getConvertedBondDataSize(), -1);
    EXPECT_EQ(getConvertedBondInfo(buffer), -1);

    UpWellPeer first;
    UpWellPeer second;
    first.setReturnText("getConvertedBondInfo", "QUJD");
    EXPECT_EQ(connectInit("127.0.0.1", std::to_string(first.port()).c_str()), 0);
    EXPECT_EQ(connectInit("127.0.0.1", std::to_string(second.port()).c_str()), 0);

    EXPECT_EQ(getConvertedBondDataSize(), 3);
    EXPECT_EQ(getConvertedBondInfo(buffer), 3);
    EXPECT_STREQ(buffer, "ABC");
    EXPECT_EQ(getConvertedBondInfo(nullptr), -1);
    EXPECT_EQ(first.requests().size(), 2u);
    EXPECT_TRUE(second.requests().empty());
}

}  // namespace
