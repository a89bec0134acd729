/*
 * Feeds short scripts straight to callForNames, without files, and compares the names or the error
 * text that come back. The tests of well-behaved scripts mostly run under the default limits,
 * while those of runaway scripts set smaller ones so that they end soon.
 */
#include <modvane/detail/LuaSandbox.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using modvane::detail::LuaSandbox;
using modvane::detail::SandboxLimits;
using modvane::detail::SandboxResult;

// The leading "=" makes Lua show the chunk name as it stands, which is why the syntax error case
// can expect "modules.lua:1:".
SandboxResult run(const std::string& source, SandboxLimits limits = {}) {
    return LuaSandbox(limits).callForNames(source, "=modules.lua", "getModules");
}

TEST(LuaSandbox, ReadsArraysAndMaps) {
    struct Case {
        const char* source;
        std::vector<std::string> names;
    };
    // Entries that don't fit are skipped without an error: in the third case 'a' has the integer
    // key 1, while 2.5 is not an integer key and 7 is not a string, so one name is left.
    const Case cases[] = {
        {"function getModules() return {'mdl_auth', 'mdl_auth_client_login_security_code'} end",
         {"mdl_auth", "mdl_auth_client_login_security_code"}},
        {"function getModules() return {mdl_auth = true, mdl_off = false, mdl_text = 'yes'} end", {"mdl_auth"}},
        {"function getModules() return {'a', [2.5] = 'b', [3] = 7} end", {"a"}},
        {"local m = {} for i = 1, 3 do m[#m + 1] = 'm' .. i end function getModules() return m end",
         {"m1", "m2", "m3"}},
        {"function getModules() return {} end", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const SandboxResult result = run(c.source);
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.names, c.names);
    }
}

TEST(LuaSandbox, LeavesOutWhatReachesBeyondTheScript) {
    // type() turns a missing function into the text "nil". A real nil would leave a hole in the
    // table and shift the names after it.
    const SandboxResult result = run(
        "function getModules() return {type(dofile), type(loadfile), type(load), type(require), type(os), type(io),"
        " type(package), type(debug), type(string.find), type(string.gsub), type(string.dump), type(print),"
        " type(string.rep), type(pcall)} end");
    ASSERT_TRUE(result.ok) << result.error;
    // Eleven are missing: four global functions, four libraries that are not opened and three
    // string functions. The last three show that ordinary functions remain.
    const std::vector<std::string> expected = {"nil", "nil", "nil", "nil", "nil", "nil", "nil",
                                               "nil", "nil", "nil", "nil", "function", "function", "function"};
    EXPECT_EQ(result.names, expected);
}

TEST(LuaSandbox, StopsScriptsThatGoOnOrGrowTooFar) {
    struct Case {
        const char* name;
        std::string source;
        const char* error;
    };
    // Appended so that a script would succeed if the limit or ban under test did not stop it.
    const std::string returns = " function getModules() return {'a'} end";
    // Two cases rest on how work is charged. Each repeat of 1 << 19 bytes costs at least 524288 /
    // 8 = 65536 instructions, so 2,000,000 are used up within 31 of the 2000 rounds. In table.move
    // each element calls type twice, once to read and once to write, and each call counts as one,
    // so it stops after about a million elements.
    const Case cases[] = {
        {"endless loop", "while true do end", "instruction limit of 2000000 exceeded"},
        {"endless loop in the function", "function getModules() while true do end end", "instruction limit"},
        {"loop that catches the limit",
         "local function spin() while true do end end function getModules() while true do pcall(spin) end end",
         "instruction limit"},
        {"C loop over metamethods",
         "local t = setmetatable({}, {__index = type, __newindex = type}) table.move(t, 1, math.maxinteger - 1, 2)",
         "instruction limit"},
        {"huge string.rep", "local s = string.rep('x', 1 << 30)" + returns, "memory limit of 4194304 bytes exceeded"},
        {"repeats freed at once", "for i = 1, 2000 do local s = string.rep('x', 1 << 19) end" + returns,
         "instruction limit"},
        {"growing table", "local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(1000) .. i end" + returns, "memory limit"},
        {"finalizer", "setmetatable({}, {__gc = function() while true do end end})" + returns,
         "finalizers (__gc) are not allowed"},
        {"binary chunk", "\x1bLua\x54", "binary chunk"},
        {"syntax error", "function getModules(", "modules.lua:1:"},
        {"no function", "getModules = 1", "getModules is not a function"},
        {"no table", "function getModules() return 'mdl_auth' end", "returned a string value, not a table"},
        {"error object", "error({})", "error object is a table value"},
        {"pattern function", "local i = ('aaa'):find('a')" + returns, "attempt to call a nil value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case and the huge repeat quote these limits in their error texts, 4u << 20
        // being 4194304, so the numbers must change together.
        const SandboxResult result = run(c.source, SandboxLimits{4u << 20, 2'000'000});
        EXPECT_FALSE(result.ok);
        // Only a part is compared, since Lua puts the chunk name and line in front of many
        // messages.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_TRUE(result.names.empty());
    }
}

TEST(LuaSandbox, EmptyRepeatsEndAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    // The first repeat takes the shortcut of safeRep, the second goes through to the original
    // function, and t.y shows that a metatable without __gc still works. The empty text counts as
    // a name.
    const SandboxResult result = run(
        "local t = setmetatable({}, {__index = function() return 'x' end})"
        " function getModules() return {string.rep('', math.maxinteger), string.rep('ab', 2, '-'), t.y} end",
        SandboxLimits{4u << 20, 200'000});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.names, (std::vector<std::string>{"", "ab-ab", "x"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
