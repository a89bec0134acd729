#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/login/KeyBoard.h"
#include "varselex/login/LoginElement.h"
#include "varselex/shell/LoginScript.h"
#include "varselex/testing/TempProgramFolder.h"
#include "varselex/shell/ScriptObjectFactory.h"

#include <gtest/gtest.h>

#include <memory>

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
    for (const wchar_t* tag : {L"login-route", L"x-unknown", L"", L"client/login", L"Login-element", L"login-element ",
                               L"KEY-BOARD", L"keyboard", L"key-board-x"}) {
        EXPECT_FALSE(factory.CreateCustomElement(tag)) << Utility::ConvertString(tag);
    }
}

// The login form's template holds the soft keyboard, which the loader makes through the factory.
TEST(ScriptObjectFactory, MakesTheLoginPagesElementsOfTheirTags)
{
    const TempProgramFolder program;
    const auto registered = std::make_shared<ScriptObjectFactory>();
    ResourceLoader::GetInstance()->RegisterObjectFactory(registered);
    ScriptObjectFactory& factory = *registered;
    const ObjectLocalPtr<dom::HtmlCustomElement> form = factory.CreateCustomElement(L"login-element");
    EXPECT_NE(dynamic_cast<LoginElement*>(form.Get()), nullptr);
    const ObjectLocalPtr<dom::HtmlCustomElement> keyboard = factory.CreateCustomElement(L"key-board");
    EXPECT_NE(dynamic_cast<KeyBoard*>(keyboard.Get()), nullptr);
    ASSERT_TRUE(form && keyboard);
    EXPECT_EQ(form->GetNodeName(), L"login-element");
    EXPECT_EQ(keyboard->GetNodeName(), L"key-board");
}

}  // namespace
}  // namespace norvane::tessel::test
