/*
 * Checks the text helpers: SHA-1 hex, conversion between UTF-8, GBK and wide strings,
 * lower-casing, trimming and splitting. The GBK conversions work in place and return 0 or -1, so
 * their tests look at both the result and the text left behind.
 */
#include "Sha1Hex.h"

#include <kestu/Charset.h>
#include <kestu/Digest.h>
#include <kestu/Strings.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kestu::testing::sha1Hex;

TEST(Digest, Sha1HexIsLowerCase) {
    EXPECT_EQ(sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Two bytes give four digits and the terminating zero; 0x0A shows that a leading zero digit is
    // kept.
    char two[5];
    const unsigned char bytes[] = {0x0A, 0xFF};
    hexlify(two, bytes, 2);
    EXPECT_STREQ(two, "0aff");
}

TEST(Charset, GbkRoundTrips) {
    struct Case {
        std::string utf8;
        std::string gbk;
    };
    const Case cases[] = {
        {"连接已断开", "\xC1\xAC\xBD\xD3\xD2\xD1\xB6\xCF\xBF\xAA"},
        {"交易服务器地址已切换到：",
         "\xBD\xBB\xD2\xD7\xB7\xFE\xCE\xF1\xC6\xF7\xB5\xD8\xD6\xB7\xD2\xD1\xC7\xD0\xBB\xBB\xB5\xBD\xA3\xBA"},
        {"ascii 1:2", "ascii 1:2"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.utf8;
        EXPECT_EQ(kestu::safeUtf82Gbk(text), 0);
        EXPECT_EQ(text, c.gbk);
        // Works on the output of the first conversion, so the string must come back to where it
        // started.
        EXPECT_EQ(kestu::safeGbk2Utf8(text), 0);
        EXPECT_EQ(text, c.utf8);
    }
}

TEST(Charset, InvalidInputIsLeftUnchanged) {
    struct Case {
        const char* name;
        std::string text;
        bool fromUtf8;
    };
    const Case cases[] = {
        {"bad UTF-8 byte", "ok\xFF", true},
        {"cut UTF-8 sequence", "连\xE6\x8E", true},
        {"character outside GBK", "a\xF0\x9F\x98\x80", true},
        {"cut GBK pair", "\xC1\xAC\xBD", false},
        {"byte outside GBK", "a\xFF" "b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        EXPECT_EQ(c.fromUtf8 ? kestu::safeUtf82Gbk(text) : kestu::safeGbk2Utf8(text), -1);
        // The cases begin with valid text, so a converter that stored its partial result would
        // show up here.
        EXPECT_EQ(text, c.text);
    }
}

TEST(Charset, WideTextIsUtf8) {
    EXPECT_EQ(kestu::sToWString("rmgzzid_FO 登录"), L"rmgzzid_FO \u767B\u5F55");
    EXPECT_EQ(kestu::wsToString(L"\u767B\u5F55\U0001F600"), "登录\xF0\x9F\x98\x80");
    // Unlike the GBK functions, sToWString drops a bad byte and goes on. The literal is split
    // because a b right after \xFF would be read as part of the hex escape.
    EXPECT_EQ(kestu::sToWString("a\xFF" "b"), L"ab");
}

TEST(Strings, LowerCaseTouchesAsciiOnly) {
    EXPECT_EQ(kestu::toLower("User01 ZZ"), "user01 zz");
    // Both GBK bytes lie above 0x7F and must pass untouched.
    EXPECT_EQ(kestu::toLower("\xC1\xAC" "AB"), "\xC1\xAC" "ab");
}

TEST(Strings, TrimAndSplit) {
    EXPECT_EQ(kestu::trimWhiteSpaces("  x;y  "), "x;y");
    EXPECT_EQ(kestu::trimWhiteSpaces("\t\r\n a b\n"), "a b");
    EXPECT_EQ(kestu::trimWhiteSpaces(" \t "), "");

    struct Case {
        std::string text;
        std::string separator;
        std::vector<std::string> pieces;
    };
    // Matches are taken from the left, so in "a--b---c" the third hyphen stays with c.
    const Case cases[] = {
        {"a:h1:p1;;b:h2:p2", ";", {"a:h1:p1", "b:h2:p2"}},
        {"a:h1:p1", ":", {"a", "h1", "p1"}},
        {";x;", ";", {"x"}},
        {"", ";", {}},
        {"a--b---c", "--", {"a", "b", "-c"}},
        {"whole", "", {"whole"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // split appends, so a piece already there must survive in front.
        std::vector<std::string> pieces{"kept"};
        kestu::split(pieces, c.text, c.separator);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected);
    }
}

}  // namespace
