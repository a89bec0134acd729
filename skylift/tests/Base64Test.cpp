// The client's Base64 rule, and the bond names read from UTF-8.

#include "skylift/Base64.h"
#include "skylift/BondNames.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace skylift {
namespace {

// The inputs include texts whose length is no multiple of 4: "Q" decodes to nothing, and "QU=JD"
// to three bytes. The count given with "A\0\0" keeps the two zero bytes, at which a plain literal
// would end.
TEST(Base64, DecodesByItsOwnLengthRule) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"QUJD", "ABC"},
        {"QUI=", "AB"},
        {"AQIDBA==", std::string("\x01\x02\x03\x04")},
        {"QU=JD", std::string("A\0\0", 3)},
        {"", ""},
        {"Q", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64::decode(c.text), c.bytes);
    }
}

// The refusals cover white space, foreign characters, padding after a full group, padding alone
// and bytes outside ASCII.
TEST(Base64, RefusesWhatItsRuleCannotHold) {
    for (const char* text : {"QU JD", "QUJD\n", "QUJ*", "QUJD=", "QUJD==", "=", "==", "\xc3\xa9QUJ"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Base64::decode(text), std::invalid_argument);
    }
}

TEST(BondNames, SplitAtTheClassicWhiteSpace) {
    EXPECT_EQ(BondNames::parse("\xe5\x9b\xbd\xe5\x80\xba \xe4\xbc\x81\xe5\x80\xba\t\xe8\xbd\xac\xe5\x80\xba"),
              (std::vector<std::wstring>{L"国债", L"企债", L"转债"}));
    EXPECT_EQ(BondNames::parse(" a\n\nb\v\fc\r "), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    // The no-break space does not separate names. The literal is split because "\xa0b" would be
    // read as one longer hexadecimal escape.
    EXPECT_EQ(BondNames::parse("a\xc2\xa0" "b"), (std::vector<std::wstring>{L"a\u00a0b"}));
    EXPECT_TRUE(BondNames::parse("").empty());
}

}  // namespace
}  // namespace skylift
