/*
 * Checks the Json node class through its public calls: parsing, typed reading, addressing by key
 * or index, changing, and writing back as text. Most tests parse a short text, act on the shared
 * node they get, and compare the compact text afterwards, so they lean on Parse and Stringify even
 * where something else is tested. Cases that differ only in data stand in tables, and the changing
 * calls go through one runner that parses a fresh document per case. The tests at the end load
 * from disk and need the resource loader and the logger, which their fixture sets up in that order
 * and takes down in reverse.
 */
#include "tesselcore/testsupport/TestSupport.h"

#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Logger.h"

#include <boost/locale/encoding_errors.hpp>

#include <cmath>
#include <limits>
#include <regex>

namespace norvane::tessel::test {

namespace {

using Node = std::shared_ptr<Json>;

// Members are written in the order the document holds them, so comparing this text checks order as
// well as values.
std::wstring Compact(const std::shared_ptr<Json>& json)
{
    return json->Stringify(false);
}

// A document parsed from `start`, changed, and its compact text after the change.
struct Change {
    const wchar_t* start;
    // The callback can change the document but cannot point the runner's variable at another one.
    // A case that replaces the whole root therefore shows that the replacement happens inside the
    // existing node.
    std::function<void(const Node&)> change;
    const wchar_t* result;
};

void ExpectChanges(std::initializer_list<Change> cases)
{
    for (const Change& c : cases) {
        const auto json = Json::Parse(c.start);
        c.change(json);
        // All cases fail on this same line, so the message prints the start text to tell which one
        // it was.
        EXPECT_EQ(Compact(json), c.result) << testing::PrintToString(std::wstring(c.start));
    }
}

TEST(Json, CreateGivesANullRoot)
{
    const auto json = Json::Create();
    // The empty key asks about the node itself, so this tests the root and not a member.
    EXPECT_TRUE(json->IsNull(L""));
    EXPECT_EQ(json->Stringify(false), L"null");
    EXPECT_TRUE(json->GetKeys().empty());
}

TEST(Json, ParseAcceptsTheExtensionsAndRefusesEverythingElse)
{
    struct Case {
        // A full string and not a pointer, because one case holds U+0000 as its second character.
        // Cut there, it would be the text "1", which parses.
        std::wstring text;
        std::wstring compact;  // "null" for a refused text
    };
    // Comments, one trailing comma, the non-finite numbers and a leading byte order mark are
    // accepted. A second value after the first, single quotes, a text without any value, and half
    // a surrogate pair are refused. Refusal gives a null root and not an exception or an empty
    // pointer, so the result alone does not tell it from the text "null".
    const Case cases[] = {
        {L"{\"a\":1 /* one */, // rest of line\n \"b\":2}", L"{\"a\":1,\"b\":2}"},
        {L"[1,2,]", L"[1,2]"},
        {L"{\"a\":[true,],}", L"{\"a\":[true]}"},
        {L"[NaN,Inf,-Infinity]", L"[NaN,Infinity,-Infinity]"},
        {L" \"\\uD83D\\uDE00\" ", L"\"\U0001F600\""},
        {L"\uFEFF{\"bom\":1}", L"{\"bom\":1}"},
        {L"1 2", L"null"},
        {L"{\"a\":1}{\"b\":2}", L"null"},
        {L"{'a':1}", L"null"},
        {L"['x']", L"null"},
        {L"", L"null"},
        {L"  // only a comment", L"null"},
        {L"{\"a\":1", L"null"},
        {std::wstring(L"1\0 2", 4), L"null"},
        {L"\"\\uD83D\"", L"null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compact(Json::Parse(c.text)), c.compact) << testing::PrintToString(c.text);
    }
    // The two escapes join into one character: 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600. Reading
    // with GetString checks the decoded value itself, without the writer in between.
    EXPECT_EQ(Json::Parse(L"\"\\uD83D\\uDE00\"")->GetString(L"", L"?"), L"\U0001F600");
}

TEST(Json, TypedReadersConvertAsDocumented)
{
    const auto json = Json::Parse(L"{\"a\":[1,2.5,\"7\",true]}");
    EXPECT_EQ(json->GetInt(L"/a/0", -1), 1);
    // The fraction is cut off, so 2.5 reads as 2. The string "7" is converted as well, but true is
    // no number and gives the default.
    EXPECT_EQ(json->GetInt(L"/a/1", -1), 2);
    EXPECT_EQ(json->GetInt(L"/a/2", -1), 7);
    EXPECT_EQ(json->GetInt(L"/a/3", -1), -1);
    EXPECT_DOUBLE_EQ(json->GetDouble(L"/a/2", -1), 7.0);
    EXPECT_DOUBLE_EQ(json->GetDouble(L"/a/0", -1), 1.0);
    EXPECT_EQ(json->GetString(L"/a/0", L"d"), L"1");
    // A double read as a string has six decimals, unlike the shorter 2.5 that Stringify writes for
    // the same value.
    EXPECT_EQ(json->GetString(L"/a/1", L"d"), L"2.500000");
    EXPECT_EQ(json->GetString(L"/a/3", L"d"), L"true");
    EXPECT_TRUE(json->GetBool(L"/a/3", false));
    // Numbers are not taken as truth values: the element is 1, and still the default false comes
    // back.
    EXPECT_FALSE(json->GetBool(L"/a/0", false));
    // IsInt and IsDouble exclude each other here. They tell how the number is held, not whether
    // GetInt or GetDouble can read it, as both convert.
    EXPECT_FALSE(json->IsInt(L"/a/1"));
    EXPECT_TRUE(json->IsDouble(L"/a/1"));
    EXPECT_TRUE(json->IsInt(L"/a/0"));
    EXPECT_FALSE(json->IsDouble(L"/a/0"));
    EXPECT_TRUE(json->IsString(L"/a/2"));
    EXPECT_EQ(json->GetLength(L"/a"), 4u);
    // A scalar has length 0, the same as an empty array, so the length alone does not show the
    // kind.
    EXPECT_EQ(json->GetLength(L"/a/0"), 0u);
    EXPECT_FALSE(json->IsNull(0)) << "the index forms apply only to arrays";

    const auto a = json->Get(L"/a");
    ASSERT_NE(a, nullptr);
    // The key form and the index form differ for the same element: GetInt with "/a/2" above
    // converts "7", while index 2 gives the default.
    EXPECT_EQ(a->GetInt(2, 5), 5) << "strings are not read by index";
    EXPECT_DOUBLE_EQ(a->GetDouble(2, 5), 5);
    EXPECT_EQ(a->GetInt(1, 5), 2);
    // Negative indexes count from the end. With four elements, -4 is the first and -1 the last, so
    // the valid range is -4 to 3.
    EXPECT_TRUE(a->IsNumber(-4));
    EXPECT_FALSE(a->IsNumber(-5));
    EXPECT_FALSE(a->IsNumber(4));
    EXPECT_TRUE(a->GetBool(-1, false));
    EXPECT_EQ(a->GetString(-3, L"d"), L"2.500000");
    // An index outside the range gives an empty pointer, which a caller must check before using
    // it.
    EXPECT_EQ(a->Get(4), nullptr);
    EXPECT_EQ(a->Get(-5), nullptr);
    EXPECT_EQ(a->Get(-2)->GetString(L"", L""), L"7");
}

TEST(Json, ReadersOfOtherKindsGiveTheDefault)
{
    const auto json = Json::Parse(L"[-2.7,null,\"x\",{\"k\":1},18446744073709551615,[1,2,3]]");
    // The fraction is cut toward zero, so -2.7 gives -2 and not -3.
    EXPECT_EQ(json->GetInt(L"/0", -1), -2);
    EXPECT_EQ(json->GetString(L"/0", L"d"), L"-2.700000");
    EXPECT_EQ(json->GetInt(L"/2", -1), 0) << "a string that does not start with a number reads as 0";
    EXPECT_DOUBLE_EQ(json->GetDouble(L"/2", -1), 0);
    EXPECT_TRUE(json->IsNull(1));
    EXPECT_TRUE(json->IsObject(3));
    // A value that is absent is not null. IsNull is true for element 1, which holds null, and
    // false for a key that leads nowhere.
    EXPECT_FALSE(json->IsNull(L"/99"));
    // The three keys lead to a null, an object and nothing at all; the readers treat them alike.
    for (const wchar_t* key : {L"/1", L"/3", L"/99"}) {
        EXPECT_EQ(json->GetInt(key, -1), -1) << testing::PrintToString(std::wstring(key));
        EXPECT_DOUBLE_EQ(json->GetDouble(key, -1), -1);
        EXPECT_EQ(json->GetString(key, L"d"), L"d");
        EXPECT_TRUE(json->GetBool(key, true));
    }
    // Beyond the signed 64-bit range an integer is a number, but neither an integer nor a double.
    EXPECT_TRUE(json->IsNumber(4));
    EXPECT_FALSE(json->IsInt(4));
    EXPECT_FALSE(json->IsDouble(4));
    EXPECT_EQ(json->GetInt(4, -1), -1);
    EXPECT_EQ(json->GetLength(5), 3);
    // Element 0 is a number and index 6 is one past the last element; both give 0.
    EXPECT_EQ(json->GetLength(0), 0);
    EXPECT_EQ(json->GetLength(6), 0);
}

TEST(Json, NumbersOutsideTheIntegerRangeSaturate)
{
    // No long long can hold these values, and C++ leaves such a conversion undefined, so GetInt
    // has to clamp before it converts. NaN has no nearest integer and gives the default, while
    // -Infinity clamps to the minimum like -1e300.
    const auto json = Json::Parse(L"[1e300,-1e300,NaN,-Infinity]");
    EXPECT_EQ(json->Get(0)->GetInt(L"", 0), std::numeric_limits<long long>::max());
    EXPECT_EQ(json->Get(1)->GetInt(L"", 0), std::numeric_limits<long long>::min());
    EXPECT_EQ(json->GetInt(2, 42), 42);
    EXPECT_EQ(json->GetInt(3, 0), std::numeric_limits<long long>::min());
    EXPECT_TRUE(std::isnan(json->GetDouble(2, 0)));
}

TEST(Json, KeysAreJsonPointers)
{
    const auto json = Json::Parse(L"{\"a\":{\"b\":[10,20]},\"x/y\":1,\"m~n\":2,\"sp ace\":3,\"\":4,\"01\":5}");
    struct Case {
        const wchar_t* key;
        const wchar_t* compact;  // nullptr: designates nothing
    };
    // An array index has no leading zero, so "/a/b/01" finds nothing, while "/01" finds the member
    // of that name because the root is an object. "-" means the place after the last element,
    // where there is nothing to read. "~1" stands for a slash and "~0" for a tilde, and in the
    // form that begins with "#", "%20" stands for a space. "/" is the member whose name is empty.
    const Case cases[] = {
        {L"/a/b/1", L"20"},
        {L"/a/b/2", nullptr},
        {L"/a/b/01", nullptr},
        {L"/a/b/-", nullptr},
        {L"/x~1y", L"1"},
        {L"/m~0n", L"2"},
        {L"#/sp%20ace", L"3"},
        {L"#/a/b/0", L"10"},
        {L"/", L"4"},
        {L"/01", L"5"},
        {L"/x", nullptr},
        {L"/a/c", nullptr},
    };
    for (const Case& c : cases) {
        const auto node = json->Get(c.key);
        if (c.compact == nullptr) {
            EXPECT_EQ(node, nullptr) << testing::PrintToString(std::wstring(c.key));
            EXPECT_FALSE(json->Exist(c.key));
            // Empty text means that nothing was found; a null that is present would be written as
            // "null".
            EXPECT_EQ(json->Stringify(c.key, false), L"");
        } else {
            ASSERT_NE(node, nullptr) << testing::PrintToString(std::wstring(c.key));
            EXPECT_EQ(Compact(node), c.compact);
            EXPECT_TRUE(json->Exist(c.key));
        }
    }
    // The empty key and any text that is no pointer designate the node itself.
    for (const wchar_t* self : {L"", L"a", L"/a~2"}) {
        EXPECT_TRUE(json->Exist(self)) << testing::PrintToString(std::wstring(self));
        EXPECT_EQ(json->Stringify(self, false), Compact(json));
    }
    // The names come back in document order and unescaped. "x/y" must therefore become "x~1y"
    // before it can serve as part of a key.
    EXPECT_EQ(json->GetKeys(), (std::vector<std::wstring>{L"a", L"x/y", L"m~n", L"sp ace", L"", L"01"}));
    EXPECT_TRUE(json->Get(L"/a")->GetKeys() == std::vector<std::wstring>{L"b"});
    EXPECT_TRUE(json->Get(L"/a/b")->GetKeys().empty());
}

// A member name may hold U+0000: it is read, set and erased by its whole name, never as the name cut
// there (which reached, overwrote or erased the member "a").
TEST(Json, NamesHoldingANulCharacterAreReachedByTheirWholeName)
{
    const auto json = Json::Parse(L"{\"a\":1,\"a\\u0000b\":2}");
    // The length 4 counts the slash, "a", U+0000 and "b". Without it the string would end at the
    // U+0000 and be the key "/a".
    const std::wstring nul(L"/a\0b", 4);
    EXPECT_EQ(json->GetInt(nul, 0), 2);
    // These names contain no slash or tilde, so a slash in front is enough to turn each into a
    // key.
    for (const std::wstring& name : json->GetKeys()) {
        EXPECT_TRUE(json->Exist(L"/" + name));
    }
    json->Set(std::wstring(L"/c\0d", 4), 3);
    json->Set(nul, 4);
    // Two changes are seen here: the existing member got its new value in place, and the new name
    // kept its tail.
    EXPECT_EQ(Compact(json), L"{\"a\":1,\"a\\u0000b\":4,\"c\\u0000d\":3}");
    json->Erase(nul);
    EXPECT_EQ(Compact(json), L"{\"a\":1,\"c\\u0000d\":3}");
    EXPECT_FALSE(json->Exist(nul));
    EXPECT_EQ(json->GetInt(L"/a", 0), 1);
}

// The next part of the key decides what is created. On null, a number makes an array padded with
// nulls, so "/b/2" gives [null,null,5], while a name makes an object. An array met by a name turns
// into an object and loses its elements, but an object met by a number keeps its members and takes
// the number as a name. A scalar in the way, such as 7, is replaced.
TEST(Json, SettingByKeyCreatesThePath)
{
    // String values end at the first U+0000, so "t\0u" is stored as "t", and a null pointer is
    // stored as empty text. A key without a leading slash designates the root, so setting "a" to 2
    // replaces the whole document. SetArray, SetObject and SetNull return the new node, which lets
    // the cases go on from there.
    ExpectChanges({
        {L"{}", [](const Node& j) { j->Set(L"/b/2", 5); }, L"{\"b\":[null,null,5]}"},
        {L"null", [](const Node& j) { j->Set(L"/b/2", 5); }, L"{\"b\":[null,null,5]}"},
        {L"null", [](const Node& j) { j->Set(L"/0", true); }, L"[true]"},
        {L"{\"a\":[1,2]}", [](const Node& j) { j->Set(L"/a/x", L"v"); }, L"{\"a\":{\"x\":\"v\"}}"},
        {L"{\"a\":[1,2]}", [](const Node& j) { j->Set(L"/a/-", 3LL); }, L"{\"a\":[1,2,3]}"},
        {L"{\"a\":[1,2]}", [](const Node& j) { j->Set(L"/a/1", 2.5); }, L"{\"a\":[1,2.5]}"},
        {L"{\"a\":{\"z\":0}}", [](const Node& j) { j->Set(L"/a/1", 1); }, L"{\"a\":{\"z\":0,\"1\":1}}"},
        {L"{\"a\":7}", [](const Node& j) { j->Set(L"/a/b/c", std::wstring(L"t\0u", 3)); }, L"{\"a\":{\"b\":{\"c\":\"t\"}}}"},
        {L"{\"a\":1}", [](const Node& j) { j->Set(L"/x~1y", static_cast<const wchar_t*>(nullptr)); }, L"{\"a\":1,\"x/y\":\"\"}"},
        {L"{\"a\":1}", [](const Node& j) { j->Set(L"a", 2); }, L"2"},
        {L"{\"a\":1}", [](const Node& j) { j->SetArray(L"/a")->PushBack(L"\u4E2D"); }, L"{\"a\":[\"\u4E2D\"]}"},
        {L"[1]", [](const Node& j) { j->SetObject(L"/3")->Set(L"/k", false); }, L"[1,null,null,{\"k\":false}]"},
        {L"{\"a\":[1]}", [](const Node& j) { EXPECT_TRUE(j->SetNull(L"/a")->IsNull(L"")); }, L"{\"a\":null}"},
    });
}

// A positive index past the end grows the array with nulls: index 3 on [1] gives
// [1,null,null,4.5]. A negative one cannot grow it, so -4 on three elements writes nothing, and
// SetObject then returns an empty pointer.
TEST(Json, SettingByIndexAndAppending)
{
    // A root that is no array becomes one on an index write or an append, and its former value is
    // lost: {"a":1} turns into [1].
    ExpectChanges({
        {L"[1,2,3]", [](const Node& j) { j->Set(-1, L"last"); }, L"[1,2,\"last\"]"},
        {L"[1,2,3]", [](const Node& j) { j->Set(-3, 0); }, L"[0,2,3]"},
        {L"[1,2,3]", [](const Node& j) { EXPECT_EQ(j->SetObject(-5), nullptr); j->Set(-4, true); }, L"[1,2,3]"},
        {L"[1]", [](const Node& j) { j->Set(3, 4.5); }, L"[1,null,null,4.5]"},
        {L"{\"a\":1}", [](const Node& j) { j->PushBack(1); }, L"[1]"},
        {L"\"s\"", [](const Node& j) { j->Set(1, 7LL); }, L"[null,7]"},
        {L"[]", [](const Node& j) { j->PushBackObject()->Set(L"/k", 1); j->PushBackArray()->PushBack(2); j->PushBackNull(); },
         L"[{\"k\":1},[2],null]"},
        {L"[true]", [](const Node& j) { j->PushBack(std::wstring(L"w")); j->PushBack(false); j->PushBack(-3LL); j->PushBack(0.5); },
         L"[true,\"w\",false,-3,0.5]"},
        {L"[0]", [](const Node& j) { EXPECT_TRUE(j->SetArray(0)->IsArray(L"")); EXPECT_TRUE(j->SetNull(1)->IsNull(L"")); },
         L"[[],null]"},
    });
}

TEST(Json, SettingACopyOfAnotherNode)
{
    auto target = Json::Parse(L"{\"keep\":0}");
    {
        // The source is changed after the copying and gone before the comparison. A copy that
        // shared nodes with it would show "changed" in the target.
        const auto source = Json::Parse(L"{\"list\":[1,{\"deep\":\"text\"}]}");
        target->Set(L"/copy", source->Get(L"/list"));
        target->Set(L"/whole/0", source);
        source->Set(L"/list/1/deep", L"changed");
    }
    EXPECT_EQ(Compact(target),
              L"{\"keep\":0,\"copy\":[1,{\"deep\":\"text\"}],\"whole\":[{\"list\":[1,{\"deep\":\"text\"}]}]}");
    // An empty pointer must neither overwrite the member nor turn the object into an array, as
    // appending a real value would. If the root had become an array, "/keep" would find nothing
    // and the check below would read -1.
    target->Set(L"/keep", std::shared_ptr<Json>());
    target->PushBack(std::shared_ptr<Json>());
    EXPECT_EQ(target->GetInt(L"/keep", -1), 0) << "an empty node writes nothing";
}

// Creating the path or growing the array replaces or moves the very value being copied.
TEST(Json, SettingACopyFromTheSameDocumentCopiesTheValueBeforeChangingIt)
{
    // In the first case 1 is copied, then "a" becomes an object, then the copy goes in as "x".
    // With the path created first, the 1 would be gone before it was read. Appending a node to
    // itself likewise inserts its former state, so [1,2] gives [1,2,[1,2]] and no cycle.
    ExpectChanges({
        {L"{\"a\":1}", [](const Node& j) { j->Set(L"/a/x", j->Get(L"/a")); }, L"{\"a\":{\"x\":1}}"},
        {L"{\"a\":[5]}", [](const Node& j) { j->Set(L"/a/k", j->Get(L"/a")); }, L"{\"a\":{\"k\":[5]}}"},
        {L"[1,2]", [](const Node& j) { j->PushBack(j); }, L"[1,2,[1,2]]"},
        {L"[1,2]", [](const Node& j) { j->Set(3, j); }, L"[1,2,null,[1,2]]"},
        {L"{\"s\":\"x\"}", [](const Node& j) { j->Get(L"/s")->PushBack(j->Get(L"/s")); }, L"{\"s\":[\"x\"]}"},
        {L"{\"a\":{\"b\":1}}", [](const Node& j) { j->Set(L"/a/b/c", j); }, L"{\"a\":{\"b\":{\"c\":{\"a\":{\"b\":1}}}}}"},
    });

    // An element copied onto the end of its own array, past its capacity, many times over.
    const auto array = Json::Parse(L"[{\"name\":\"first element\"}]");
    // Before round i the array has i + 1 elements, so element i is its last one and the source
    // sits in the very storage that may move as the array grows. One element and 200 rounds make
    // 201.
    for (int i = 0; i < 200; ++i) {
        array->PushBack(array->Get(i));
    }
    ASSERT_EQ(array->GetLength(L""), 201u);
    for (int i = 0; i <= 200; ++i) {
        EXPECT_EQ(array->GetString(L"/" + std::to_wstring(i) + L"/name", L""), L"first element") << i;
    }
}

// Erasing keeps the order of the remaining members. A key that designates the root, such as "" or
// "a", erases nothing here, although Set would replace the root with it.
TEST(Json, ErasingAndClearing)
{
    // The form with two indexes removes both ends and all between them, in either order: (3,1) on
    // five elements leaves [0,4]. Ends outside the array are moved to its border, so (-100,1)
    // removes elements 0 and 1. A single index outside the range removes nothing. Clear empties an
    // object or array but keeps its kind, and leaves scalars alone.
    ExpectChanges({
        {L"{\"z\":1,\"a\":2,\"m\":3,\"b\":4}", [](const Node& j) { j->Erase(L"/a"); }, L"{\"z\":1,\"m\":3,\"b\":4}"},
        {L"{\"a\":{\"b\":[1,2,3]}}", [](const Node& j) { j->Erase(L"/a/b/0"); }, L"{\"a\":{\"b\":[2,3]}}"},
        {L"{\"a\":1}", [](const Node& j) { j->Erase(L"/x"); j->Erase(L""); j->Erase(L"a"); j->Erase(L"/a/0"); }, L"{\"a\":1}"},
        {L"[0,1,2,3,4]", [](const Node& j) { j->Erase(3, 1); }, L"[0,4]"},
        {L"[0,1,2,3,4]", [](const Node& j) { j->Erase(-1, -1); }, L"[0,1,2,3]"},
        {L"[0,1,2,3,4]", [](const Node& j) { j->Erase(-100, 1); }, L"[2,3,4]"},
        {L"[0,1,2,3,4]", [](const Node& j) { j->Erase(2, 100); }, L"[0,1]"},
        {L"[]", [](const Node& j) { j->Erase(0, 0); }, L"[]"},
        {L"{\"a\":1}", [](const Node& j) { j->Erase(0, 0); j->Erase(0); }, L"{\"a\":1}"},
        {L"[0,1,2]", [](const Node& j) { j->Erase(-3); j->Erase(5); j->Erase(-5); }, L"[1,2]"},
        {L"{\"a\":{\"x\":1},\"b\":[1],\"c\":3}", [](const Node& j) { j->Clear(L"/a"); j->Clear(L"/b"); j->Clear(L"/c"); },
         L"{\"a\":{},\"b\":[],\"c\":3}"},
        {L"[[1,2],{\"k\":0},5]", [](const Node& j) { j->Clear(0); j->Clear(1); j->Clear(2); }, L"[[],{},5]"},
        {L"{\"a\":1}", [](const Node& j) { j->Clear(); }, L"{}"},
        {L"\"text\"", [](const Node& j) { j->Clear(); }, L"\"text\""},
    });
}

TEST(Json, Stringify)
{
    const auto json = Json::Parse(L"{ \"a\" : [ 1 , { \"b\" : true } ], \"c\" : {}, \"d\" : [], \"s\" : \"x y\\n\\u0000\" }");
    EXPECT_EQ(json->Stringify(false), L"{\"a\":[1,{\"b\":true}],\"c\":{},\"d\":[],\"s\":\"x y\\n\\u0000\"}");
    // Each level is indented by four spaces, empty containers stay on one line, and no line break
    // follows the last brace.
    EXPECT_EQ(json->Stringify(true),
              L"{\n"
              L"    \"a\": [\n"
              L"        1,\n"
              L"        {\n"
              L"            \"b\": true\n"
              L"        }\n"
              L"    ],\n"
              L"    \"c\": {},\n"
              L"    \"d\": [],\n"
              L"    \"s\": \"x y\\n\\u0000\"\n"
              L"}");
    // A nested value is written as a document of its own, with its indentation starting at zero.
    EXPECT_EQ(json->Stringify(L"/a/1", true), L"{\n    \"b\": true\n}");
    EXPECT_EQ(json->Stringify(std::wstring(L"/a/1"), false), L"{\"b\":true}");
    EXPECT_EQ(json->Stringify(L"/none", true), L"");
    // U+0000 survives when it comes from parsed text: the result has five characters, the last
    // being the U+0000. The explicit length keeps it in the expected string too.
    EXPECT_EQ(json->Get(L"/s")->GetString(L"", L""), std::wstring(L"x y\n\0", 5));
}

TEST(Json, NonFiniteNumbersAreWrittenAsTextThatParsesBack)
{
    auto json = Json::Create();
    // The created root is null; the first key turns it into an object.
    json->Set(L"/b", std::numeric_limits<double>::quiet_NaN());
    json->Set(L"/i", std::numeric_limits<double>::infinity());
    json->Set(L"/n", -std::numeric_limits<double>::infinity());
    const std::wstring text = json->Stringify(false);
    // Standard JSON has no such numbers, so other parsers may refuse this text. The second half of
    // the test shows that Parse takes it back.
    EXPECT_EQ(text, L"{\"b\":NaN,\"i\":Infinity,\"n\":-Infinity}");
    EXPECT_EQ(json->Stringify(true), L"{\n    \"b\": NaN,\n    \"i\": Infinity,\n    \"n\": -Infinity\n}");

    const auto again = Json::Parse(text);
    // NaN is unequal to itself, so only isnan can check it; the infinities compare normally.
    EXPECT_TRUE(std::isnan(again->GetDouble(L"/b", 0)));
    EXPECT_EQ(again->GetDouble(L"/i", 0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(again->GetDouble(L"/n", 0), -std::numeric_limits<double>::infinity());
}

TEST(Json, CharsetConversions)
{
    const std::string gbk = "{\"name\":\"\xD6\xD0\"}";  // 中
    const std::string utf8 = "{\"name\":\"\xE4\xB8\xAD\"}";
    EXPECT_EQ(Json::ParseWithEncoding(gbk, L"GBK")->GetString(L"/name", L""), L"\u4E2D");
    EXPECT_EQ(Json::ParseWithEncoding(utf8, L"")->GetString(L"/name", L""), L"\u4E2D");
    // The byte FF occurs nowhere in valid UTF-8. It becomes the replacement character, and the
    // rest of the document is still read.
    EXPECT_EQ(Json::ParseWithEncoding("{\"bad\":\"\xFF\"}", L"")->GetString(L"/bad", L""), L"\uFFFD");

    const auto json = Json::Parse(L"{\"name\":\"\u4E2D\",\"face\":\"\U0001F600\"}");
    EXPECT_EQ(json->StringifyWithEncoding(L"", L"", false), "{\"name\":\"\xE4\xB8\xAD\",\"face\":\"\xF0\x9F\x98\x80\"}");
    EXPECT_EQ(json->StringifyWithEncoding(L"/name", L"GBK", false), "\"\xD6\xD0\"");
    // The string stays in place with just its quotes, so the output remains valid JSON although a
    // character is lost.
    EXPECT_EQ(json->StringifyWithEncoding(L"/face", L"GBK", false), "\"\"") << "what GBK cannot hold is skipped";

    // An unknown charset throws in both directions, unlike malformed JSON text, which gives a null
    // root.
    EXPECT_THROW(Json::ParseWithEncoding(gbk, L"no-such-charset"), boost::locale::conv::invalid_charset_error);
    EXPECT_THROW(json->StringifyWithEncoding(L"", L"no-such-charset", false), boost::locale::conv::invalid_charset_error);
}

class JsonLoadTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        logger_ = Logger::CreateInstance();
        // A new logger has its target off, so without this line the tests would capture nothing.
        logger_->SetTarget(Logger::Target::Console);
    }

    void TearDown() override
    {
        // The fixture's own copy goes first, so that ReleaseInstance can drop the last one while
        // the loader still exists.
        logger_.reset();
        Logger::ReleaseInstance();
        LoaderTest::TearDown();
    }

    // Loads the path and returns the root's compact text and what was logged meanwhile.
    std::pair<std::wstring, std::string> Load(const std::wstring& path)
    {
        // The capture spans the load alone, so the text returned holds nothing that the setup or
        // the checks print.
        testing::internal::CaptureStdout();
        const auto json = Json::Load(path);
        const std::string logged = testing::internal::GetCapturedStdout();
        return {Compact(json), logged};
    }

    std::shared_ptr<Logger> logger_;
};

TEST_F(JsonLoadTest, LoadsAResourceFile)
{
    // The file begins with a UTF-8 byte order mark and holds a comment, so both must get through
    // loading as well as parsing.
    WriteFile(BaseResources() / "config.json", "\xEF\xBB\xBF{\n  \"auto-update\": {\"update_server_ip\": \"127.0.0.1\"} // local\n}\n");
    const auto [text, logged] = Load(L"/config.json");
    EXPECT_EQ(text, L"{\"auto-update\":{\"update_server_ip\":\"127.0.0.1\"}}");
    EXPECT_EQ(logged, "");

    WriteFile(BaseResources() / "empty.json", "");
    // An empty or broken file gives a null root without a log line; only the text of the log tells
    // these cases from a file that cannot be found.
    EXPECT_EQ(Load(L"/empty.json"), std::make_pair(std::wstring(L"null"), std::string()));
    WriteFile(BaseResources() / "broken.json", "{\"a\":");
    EXPECT_EQ(Load(L"/broken.json"), std::make_pair(std::wstring(L"null"), std::string()));
}

TEST_F(JsonLoadTest, AMissingFileIsLoggedAndGivesANullRoot)
{
    const auto [text, logged] = Load(L"/missing.json");
    EXPECT_EQ(text, L"null");
    // The whole output must match, so a second log line would fail the test. The two numbers in
    // the prefix are the thread and the source line.
    EXPECT_TRUE(std::regex_match(logged, std::regex("<[^>]+> <error> <norvane::tessel::Json::Load:\\d+:\\d+> - "
                                                    "NotFoundError: Failed to load file '/missing.json': file not found\\.\r\n")))
        << logged;

    // Both references to the loader must go before it counts as missing. Load then still returns a
    // null root and logs a StatusError in place of the NotFoundError.
    loader_.reset();
    ResourceLoader::ReleaseInstance();
    const auto [withoutLoader, reason] = Load(L"/missing.json");
    EXPECT_EQ(withoutLoader, L"null");
    EXPECT_NE(reason.find("> - StatusError: "), std::string::npos) << reason;
}

}  // namespace

}  // namespace norvane::tessel::test
