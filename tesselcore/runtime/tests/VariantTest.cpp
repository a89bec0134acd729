/*
 * Checks Variant, a value that holds a type code and the raw bytes of its content, the payload.
 * Construction and Set choose the code from the argument type, the getters convert from the stored
 * type or fall back to a default, and equality works on code and bytes. The tables therefore pair
 * each kind of value with its code, payload width, conversions and text. The last test covers
 * replacement, copying and moving, where code and payload must change together.
 */
#include "tesselcore/runtime/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace norvane::tessel {
namespace {

using cssom::CssPropertyEnum;
using cssom::Length;
using cssom::Unit;

// Markers such as null, auto and inherit have no payload, and a ValueType that is neither auto nor
// inherit becomes null. Wide strings store their terminator, so two characters take three units;
// byte data is stored without one, so three bytes stay three. A colour takes 16 bytes, four
// floats.
TEST(Variant, TypeCodesAndPayloadWidths)
{
    struct Case {
        const char* name;
        Variant value;
        std::int32_t type;
        std::size_t payload;
    };
    const Case cases[] = {
        {"null", Variant(), Variant::Null, 0},
        {"auto", Variant(Variant::AutoValue), Variant::Auto, 0},
        {"inherit", Variant(Variant::InheritValue), Variant::Inherit, 0},
        {"other value type", Variant(static_cast<Variant::ValueType>(2)), Variant::Null, 0},
        {"bool", Variant(true), Variant::Bool, 1},
        {"int", Variant(7), Variant::Int, 4},
        {"long long", Variant(7LL), Variant::LongLong, 8},
        {"float", Variant(1.5f), Variant::Float, 4},
        {"double", Variant(1.5), Variant::Double, 8},
        {"keyword", Variant(CssPropertyEnum(4)), Variant::CssEnum, 4},
        {"colour", Variant(Color()), Variant::ColorValue, 16},
        {"length", Variant(Length(12, Unit::Pixels)), Variant::CssLength, 8},
        // Wide units are sizeof(wchar_t) bytes here: (length + 1) units.
        {"empty string", Variant(L""), Variant::String, sizeof(wchar_t)},
        {"string", Variant(std::wstring(L"\u4E2D\u6587")), Variant::String, 3 * sizeof(wchar_t)},
        {"data", Variant(std::string("a\0b", 3)), Variant::Data, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.GetType(), c.type);
        EXPECT_EQ(c.value.GetPayload().size(), c.payload);
        // The check relies on the numeric kinds having codes in one unbroken range from Int to
        // CssEnum. A new type code placed inside that range would count as a number.
        EXPECT_EQ(c.value.IsNumber(), c.type >= Variant::Int && c.type <= Variant::CssEnum);
    }
}

// Numbers convert between each other: a double is cut towards zero and limited to the int range,
// while a long long given as int keeps its low 32 bits, so 0x100000005 becomes 5. Strings are read
// as a number prefix after leading spaces, so " 12px" gives 12, and they count as true whatever
// they contain. Colours, lengths and byte data do not convert, even data that holds digits.
// Keywords come from numeric values, not from bools or strings.
TEST(Variant, GettersConvertOrGiveDefaults)
{
    struct Case {
        const char* name;
        Variant value;
        bool asBool;
        int asInt;
        long long asLongLong;
        double asDouble;
        std::int32_t asKeyword;
    };
    // NaN counts as true because it is not equal to zero, yet its integer conversions give 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"null", Variant(), false, 0, 0, 0, 0},
        {"bool", Variant(true), true, 1, 1, 1, 0},
        {"int", Variant(-3), true, -3, -3, -3, -3},
        {"long long keeps the low 32 bits", Variant(0x100000005LL), true, 5, 0x100000005LL, 4294967301.0, 5},
        {"double truncates", Variant(3.9), true, 3, 3, 3.9, 3},
        {"negative double truncates", Variant(-3.9), true, -3, -3, -3.9, -3},
        {"NaN is true", Variant(nan), true, 0, 0, nan, 0},
        {"double beyond int saturates", Variant(1e12), true, 2147483647, 1000000000000LL, 1e12, 2147483647},
        {"keyword", Variant(CssPropertyEnum(9)), true, 9, 9, 9, 9},
        {"empty string is true", Variant(L""), true, 0, 0, 0, 0},
        {"string with a number", Variant(L" 12px"), true, 12, 12, 12, 0},
        {"string with a letter first", Variant(L"a12"), true, 0, 0, 0, 0},
        {"string beyond int saturates", Variant(L"9999999999"), true, 2147483647, 9999999999LL, 9999999999.0, 0},
        {"colour", Variant(Color(1.0f, 0.0f, 0.0f, 1.0f)), false, 0, 0, 0, 0},
        {"length", Variant(Length(12, Unit::Em)), false, 0, 0, 0, 0},
        {"data", Variant(std::string("12")), false, 0, 0, 0, 0},
        {"auto", Variant(Variant::AutoValue), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.GetBool(), c.asBool);
        EXPECT_EQ(c.value.GetInt(), c.asInt);
        EXPECT_EQ(c.value.GetLongLong(), c.asLongLong);
        // NaN is unequal to itself, so an ordinary comparison would fail even for the right result
        // and the row is tested with isnan.
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(c.value.GetDouble()));
        } else {
            EXPECT_EQ(c.value.GetDouble(), c.asDouble);
            EXPECT_EQ(c.value.GetFloat(), static_cast<float>(c.asDouble));
        }
        EXPECT_EQ(c.value.GetCssEnum().value, c.asKeyword);
    }
}

// Asking for a type the value does not hold gives a default instead of an error: an int read as a
// colour is the default colour, and read as a length it is 0 pixels.
TEST(Variant, TypedGettersAndTexts)
{
    const Variant red(Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(red.GetColor(), Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Variant(5).GetColor(), Color());
    EXPECT_EQ(Variant(Length(50, Unit::Percent)).GetCssLength(), Length(50, Unit::Percent));
    EXPECT_EQ(Variant(5).GetCssLength(), Length(0, Unit::Pixels));

    const Variant text(L"\u4E2D\u6587");
    EXPECT_EQ(text.GetString(), L"\u4E2D\u6587");
    EXPECT_STREQ(text.GetCString(), L"\u4E2D\u6587");
    EXPECT_STREQ(static_cast<const wchar_t*>(text), L"\u4E2D\u6587");
    // Without a string there is no pointer to hand out, so callers of GetCString must allow for
    // null; GetString needs no such check.
    EXPECT_EQ(Variant().GetCString(), nullptr);
    EXPECT_EQ(Variant(5).GetString(), L"");

    // The explicit length keeps the zero byte in the middle, where a plain literal would end.
    // GetData stops at that byte and returns ab, while GetPayload returns all five.
    const Variant data(std::string("ab\0cd", 5));
    EXPECT_EQ(data.GetData(), "ab");
    EXPECT_EQ(data.GetPayload(), std::string("ab\0cd", 5));
    // The two values differ after the zero byte, so equality has to look at the full payload and
    // not at the text that GetData returns.
    EXPECT_NE(data, Variant(std::string("ab\0ce", 5)));
    EXPECT_EQ(Variant(5).GetData(), "");
}

// Two values are equal when code and bytes match, with no numeric conversion. So 1 as int differs
// from 1 as float, and plus zero differs from minus zero because the sign bit is stored. A NaN
// equals another with the same bits, contrary to the usual float rule.
TEST(Variant, EqualityComparesCodeAndBytes)
{
    struct Case {
        const char* name;
        Variant first;
        Variant second;
        bool equal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"same ints", Variant(1), Variant(1), true},
        {"int and float", Variant(1), Variant(1.0f), false},
        {"int and long long", Variant(1), Variant(1LL), false},
        {"plus and minus zero", Variant(0.0f), Variant(-0.0f), false},
        {"NaN with the same bits", Variant(nan), Variant(nan), true},
        {"colours", Variant(Color(0.5f, 0.0f, 0.0f, 1.0f)), Variant(Color(0.5f, 0.0f, 0.0f, 1.0f)), true},
        {"colours differing in alpha", Variant(Color(0.5f, 0.0f, 0.0f, 1.0f)), Variant(Color(0.5f, 0.0f, 0.0f, 0.9f)), false},
        {"strings", Variant(L"a"), Variant(std::wstring(L"a")), true},
        {"string and data", Variant(L"a"), Variant(std::string("a")), false},
        {"auto and inherit", Variant(Variant::AutoValue), Variant(Variant::InheritValue), false},
        {"nulls", Variant(), Variant(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.first == c.second, c.equal);
        EXPECT_EQ(c.first != c.second, !c.equal);
    }
}

// Floats and doubles print with six decimals, and a colour lists its four channels separated by
// commas. A length prints its value followed by its unit as a number, not as a unit name. Byte
// data is not shown; the fixed word data stands for it.
TEST(Variant, ToStringForms)
{
    struct Case {
        Variant value;
        std::wstring text;
    };
    const Case cases[] = {
        {Variant(), L"null"},
        {Variant(Variant::AutoValue), L""},
        {Variant(Variant::InheritValue), L""},
        {Variant(true), L"1"},
        {Variant(false), L"0"},
        {Variant(-42), L"-42"},
        {Variant(-9000000000LL), L"-9000000000"},
        {Variant(1.5f), L"1.500000"},
        {Variant(-0.25), L"-0.250000"},
        {Variant(std::ldexp(1.0, 100)), L"1267650600228229401496703205376.000000"},
        {Variant(CssPropertyEnum(3)), L"3"},
        {Variant(Color(1.0f, 0.0f, 0.0f, 1.0f)), L"1.000000,0.000000,0.000000,1.000000"},
        {Variant(Length(12, Unit::Pixels)), L"12.000000,8"},
        {Variant(L"\u4E2D"), L"\u4E2D"},
        {Variant(std::string("xyz")), L"data"},
    };
    for (const Case& c : cases) {
        // The type code goes into the message because a wrong text alone does not tell which kind
        // of value produced it.
        EXPECT_EQ(c.value.ToString(), c.text) << "type " << c.value.GetType();
    }
}

// Each setter must replace both the code and the old payload. Bytes left behind after a change to
// auto or null would show up in GetPayload and break equality, which compares them.
TEST(Variant, SettingReplacesTheWholeValue)
{
    Variant value(7);
    value.SetAuto();
    EXPECT_TRUE(value.IsAuto());
    EXPECT_TRUE(value.GetPayload().empty());
    EXPECT_EQ(value.ToString(), L"");
    value.Set(L"text");
    value.SetInherit();
    EXPECT_TRUE(value.IsInherit());
    value.Set(2.5);
    EXPECT_TRUE(value.IsDouble());
    value.Set();
    EXPECT_TRUE(value.IsNull());
    EXPECT_TRUE(value.GetPayload().empty());

    Variant source(L"moved");
    Variant target(std::move(source));
    // A moved-from Variant is null with no payload. The class keeps this as a rule of its own, so
    // code may go on using the source after the move.
    EXPECT_TRUE(source.IsNull());
    EXPECT_TRUE(source.GetPayload().empty());
    EXPECT_EQ(target.GetString(), L"moved");
    Variant assigned(3);
    assigned = std::move(target);
    EXPECT_TRUE(target.IsNull());
    EXPECT_EQ(assigned.GetString(), L"moved");
    const Variant& alias = assigned;
    // The alias refers to the same object, so this copies the value onto itself. An assignment
    // that dropped its old bytes before reading the source would lose the text here.
    assigned = alias;
    EXPECT_EQ(assigned.GetString(), L"moved");
}

}  // namespace
}  // namespace norvane::tessel
