#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bars/BottomMenu.h"
#include "varselex/bars/DropDown.h"
#include "varselex/bars/DropDownInput.h"
#include "varselex/bars/HeadMenu.h"
#include "varselex/bars/QuickMacro.h"
#include "varselex/login/KeyBoard.h"
#include "varselex/login/LoginElement.h"
#include "varselex/login/LoginRouteTable.h"
#include "varselex/quoteboard/MarketQuotationBoardElement.h"
#include "varselex/settings/ChangePassword.h"
#include "varselex/settings/GeneralSetting.h"
#include "varselex/settings/ShowSetting.h"
#include "varselex/settings/SubscribleSetting.h"
#include "varselex/shell/LoginScript.h"
#include "varselex/shell/ScriptObjectFactory.h"
#include "varselex/testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cwctype>

#include <functional>
#include <memory>
#include <string>
#include <utility>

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

// Each listed tag makes its element, with the style and template of its resources; the same tag in
// other letter case makes none.
TEST(ScriptObjectFactory, MakesTheFormControlsOfTheirTags)
{
    const TempProgramFolder program;
    ScriptObjectFactory factory;
    const ObjectLocalPtr<dom::HtmlCustomElement> dropDown = factory.CreateCustomElement(L"drop-down");
    const ObjectLocalPtr<dom::HtmlCustomElement> dropDownInput = factory.CreateCustomElement(L"drop-down-input");
    const ObjectLocalPtr<dom::HtmlCustomElement> quickMacro = factory.CreateCustomElement(L"quick-macro");
    const ObjectLocalPtr<dom::HtmlCustomElement> headMenu = factory.CreateCustomElement(L"head-menu");
    EXPECT_NE(dynamic_cast<HeadMenu*>(headMenu.Get()), nullptr);
    EXPECT_NE(dynamic_cast<DropDown*>(dropDown.Get()), nullptr);
    EXPECT_NE(dynamic_cast<DropDownInput*>(dropDownInput.Get()), nullptr);
    EXPECT_NE(dynamic_cast<QuickMacro*>(quickMacro.Get()), nullptr);
    const std::pair<const ObjectLocalPtr<dom::HtmlCustomElement>*, const wchar_t*> made[] = {
        {&dropDown, L"/client/general-element/drop-down"},
        {&dropDownInput, L"/client/general-element/drop-down-input"},
        {&quickMacro, L"/client/custom-element/quick-macro"},
        {&headMenu, L"/client/custom-element/head-menu"},
    };
    for (const auto& [element, files] : made) {
        ASSERT_TRUE(*element) << Utility::ConvertString(files);
        EXPECT_EQ((*element)->GetNodeName(), std::wstring(files).substr(std::wstring(files).rfind(L'/') + 1));
        EXPECT_EQ((*element)->GetStyleString(), Utility::LoadTextFile(L"/tessel/ui/common.css") +
                                                     Utility::LoadTextFile(std::wstring(files) + L".css"));
        EXPECT_EQ((*element)->GetTemplateString(), Utility::LoadTextFile(std::wstring(files) + L".html"));
    }
    for (const wchar_t* tag : {L"Drop-Down", L"drop-down ", L"DROP-DOWN-INPUT", L"Quick-Macro", L"quick-macro.html", L"Head-Menu"}) {
        EXPECT_FALSE(factory.CreateCustomElement(tag)) << Utility::ConvertString(tag);
    }
}

// The quote board takes its own sheet alone, without the shared one; its template holds the filter's
// drop-down input, which the loader makes through the factory.
TEST(ScriptObjectFactory, MakesTheQuoteBoardFromItsOwnSheetAndTemplate)
{
    const TempProgramFolder program;
    const auto registered = std::make_shared<ScriptObjectFactory>();
    ResourceLoader::GetInstance()->RegisterObjectFactory(registered);
    ScriptObjectFactory& factory = *registered;
    const ObjectLocalPtr<dom::HtmlCustomElement> board = factory.CreateCustomElement(L"market-quotation-board");
    ASSERT_NE(dynamic_cast<MarketQuotationBoardElement*>(board.Get()), nullptr);
    EXPECT_EQ(board->GetNodeName(), L"market-quotation-board");
    EXPECT_EQ(board->GetStyleString(), Utility::LoadTextFile(L"/client/custom-element/market-quotation-board.css"));
    EXPECT_EQ(board->GetTemplateString(), Utility::LoadTextFile(L"/client/custom-element/market-quotation-board.html"));
    for (const wchar_t* tag : {L"Market-Quotation-Board", L"market-quotation-board ", L"market-quotation"}) {
        EXPECT_FALSE(factory.CreateCustomElement(tag)) << Utility::ConvertString(tag);
    }
}

// The status bar's style text starts with its own sheet, unlike the form controls'.
TEST(ScriptObjectFactory, MakesTheStatusBarOfItsTagWithItsOwnSheetFirst)
{
    const TempProgramFolder program;
    ScriptObjectFactory factory;
    const ObjectLocalPtr<dom::HtmlCustomElement> bar = factory.CreateCustomElement(L"bottom-menu");
    ASSERT_NE(dynamic_cast<BottomMenu*>(bar.Get()), nullptr);
    EXPECT_EQ(bar->GetNodeName(), L"bottom-menu");
    EXPECT_EQ(bar->GetStyleString(), Utility::LoadTextFile(L"/client/custom-element/bottom-menu.css") +
                                         Utility::LoadTextFile(L"/tessel/ui/common.css"));
    EXPECT_EQ(bar->GetTemplateString(), Utility::LoadTextFile(L"/client/custom-element/bottom-menu.html"));
    EXPECT_FALSE(factory.CreateCustomElement(L"Bottom-Menu"));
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
    // The route table of the settings box, of its own files.
    const ObjectLocalPtr<dom::HtmlCustomElement> routes = factory.CreateCustomElement(L"login-route-table");
    ASSERT_NE(dynamic_cast<LoginRouteTable*>(routes.Get()), nullptr);
    EXPECT_EQ(routes->GetNodeName(), L"login-route-table");
    EXPECT_EQ(routes->GetStyleString(), Utility::LoadTextFile(L"/tessel/ui/common.css") +
                                            Utility::LoadTextFile(L"/client/custom-element/login-route-table.css"));
    EXPECT_EQ(routes->GetTemplateString(), Utility::LoadTextFile(L"/client/custom-element/login-route-table.html"));
    for (const wchar_t* tag : {L"Login-Route-Table", L"login-route-table ", L"route-table"}) {
        EXPECT_FALSE(factory.CreateCustomElement(tag)) << Utility::ConvertString(tag);
    }
}

// The whole table: each tag makes an element of its class, named by the tag, and the tag in capitals or
// with a blank after it makes none.
TEST(ScriptObjectFactory, EveryTagOfTheTableMakesItsClass)
{
    const TempProgramFolder program;
    const auto registered = std::make_shared<ScriptObjectFactory>();
    ResourceLoader::GetInstance()->RegisterObjectFactory(registered);
    using IsOfClass = std::function<bool(dom::HtmlCustomElement*)>;
    const auto of = [](auto* typed) -> IsOfClass {
        return [](dom::HtmlCustomElement* element) { return dynamic_cast<decltype(typed)>(element) != nullptr; };
    };
    const std::pair<const wchar_t*, IsOfClass> table[] = {
        {L"market-quotation-board", of(static_cast<MarketQuotationBoardElement*>(nullptr))},
        {L"login-element", of(static_cast<LoginElement*>(nullptr))},
        {L"login-route-table", of(static_cast<LoginRouteTable*>(nullptr))},
        {L"bottom-menu", of(static_cast<BottomMenu*>(nullptr))},
        {L"key-board", of(static_cast<KeyBoard*>(nullptr))},
        {L"drop-down", of(static_cast<DropDown*>(nullptr))},
        {L"drop-down-input", of(static_cast<DropDownInput*>(nullptr))},
        {L"general-setting", of(static_cast<GeneralSetting*>(nullptr))},
        {L"show-setting", of(static_cast<ShowSetting*>(nullptr))},
        {L"quick-macro", of(static_cast<QuickMacro*>(nullptr))},
        {L"change-password", of(static_cast<ChangePassword*>(nullptr))},
        {L"head-menu", of(static_cast<HeadMenu*>(nullptr))},
        {L"subscribe-setting", of(static_cast<SubscribleSetting*>(nullptr))},
    };
    int classes = 0;
    for (const auto& [tag, isOfClass] : table) {
        SCOPED_TRACE(Utility::ConvertString(tag));
        const ObjectLocalPtr<dom::HtmlCustomElement> element = registered->CreateCustomElement(tag);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->GetNodeName(), tag);
        for (const auto& [other, otherIsOfClass] : table) {
            classes += otherIsOfClass(element.Get()) ? 1 : 0;
        }
        EXPECT_TRUE(isOfClass(element.Get()));
        std::wstring upper = tag;
        for (wchar_t& c : upper) {
            c = static_cast<wchar_t>(std::towupper(c));
        }
        EXPECT_FALSE(registered->CreateCustomElement(upper));
        EXPECT_FALSE(registered->CreateCustomElement(std::wstring(tag) + L" "));
    }
    EXPECT_EQ(classes, 13) << "each element is of one class of the table only";
}

// The settings elements take the shared sheet and then their own, and their own template; the password
// page's files are spelled with a capital C.
TEST(ScriptObjectFactory, MakesTheSettingsElementsFromTheirFiles)
{
    const TempProgramFolder program;
    const auto registered = std::make_shared<ScriptObjectFactory>();
    ResourceLoader::GetInstance()->RegisterObjectFactory(registered);
    const std::pair<const wchar_t*, const wchar_t*> made[] = {
        {L"general-setting", L"/client/custom-element/general-setting"},
        {L"show-setting", L"/client/custom-element/show-setting"},
        {L"subscribe-setting", L"/client/custom-element/subscribe-setting"},
        {L"change-password", L"/client/custom-element/Change-password"},
    };
    for (const auto& [tag, files] : made) {
        SCOPED_TRACE(Utility::ConvertString(tag));
        const ObjectLocalPtr<dom::HtmlCustomElement> element = registered->CreateCustomElement(tag);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->GetStyleString(), Utility::LoadTextFile(L"/tessel/ui/common.css") +
                                                 Utility::LoadTextFile(std::wstring(files) + L".css"));
        EXPECT_EQ(element->GetTemplateString(), Utility::LoadTextFile(std::wstring(files) + L".html"));
    }
}

}  // namespace
}  // namespace norvane::tessel::test
