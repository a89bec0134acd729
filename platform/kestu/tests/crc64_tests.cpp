/*
 * Checks crc64 against a known value, and checks that the result for one piece, passed as the seed
 * of the next, gives the checksum of the whole.
 */
#include <kestu/crc64.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::uint64_t crcOf(std::uint64_t seed, const std::string& text) {
    return crc64(seed, text.data(), text.size());
}

TEST(Crc64, MatchesTheCheckValue) {
    EXPECT_EQ(crcOf(0, "123456789"), 0x995DC9BBDF1939FAULL);
    EXPECT_EQ(crcOf(0, ""), 0u);
    EXPECT_EQ(crc64(7, nullptr, 0), 7u);
}

TEST(Crc64, ChainsOverPieces) {
    const std::string whole = "SH____600000____abc";
    // Cuts at 0 and at size() leave one piece empty.
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        EXPECT_EQ(crcOf(crcOf(0, whole.substr(0, cut)), whole.substr(cut)), crcOf(0, whole)) << cut;
    }
    EXPECT_NE(crcOf(0, "ab"), crcOf(0, "ba"));
}

}  // namespace
