#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/shell/LoginScript.h"
#include "varselex/shell/ScriptObjectFactory.h"

#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

// Names are compared whole and case-sensitively: only the exact script name makes its script.
TEST(ScriptObjectFactory, MakesTheScriptsOfExactlyTheirNames)
{
    struct Case {
        const wchar_t* src;
        bool login;
    } const cases[] = {
        {L"client/login", true},   {L"client/login.html", false}, {L"Client/login", false},
        {L"/client/login", false}, {L"client/login ", false},     {L"", false},
        {L"client/unknown", false},
    };
    ScriptObjectFactory factory;
    for (const Case& test : cases) {
        const ObjectLocalPtr<Script> script = factory.CreateScript(test.src);
        EXPECT_EQ(dynamic_cast<LoginScript*>(script.Get()) != nullptr, test.login) << Utility::ConvertString(test.src);
        EXPECT_EQ(static_cast<bool>(script), test.login) << Utility::ConvertString(test.src);
    }
}

TEST(ScriptObjectFactory, MakesNoElementOfATagItDoesNotList)
{
    ScriptObjectFactory factory;
    for (const wchar_t* tag : {L"login-route", L"x-unknown", L"", L"client/login"}) {
        EXPECT_FALSE(factory.CreateCustomElement(tag)) << Utility::ConvertString(tag);
    }
}

}  // namespace
}  // namespace norvane::tessel::test
