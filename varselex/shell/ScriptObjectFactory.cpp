/*
 * Maps the tag names and script names used by the pages to the C++ objects behind them. Two
 * constant tables pair each name with a function that makes the object, and the factory's two
 * methods scan them and call the first match. To add an element or a script, add a row; the lookup
 * code stays the same.
 */
#include "varselex/shell/ScriptObjectFactory.h"

#include "tesselcore/dom/HtmlCustomElement.h"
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
#include "varselex/shell/LoginScript.h"
#include "varselex/shell/MainFormScript.h"

#include <vector>

namespace norvane::tessel::test {

namespace {

using ElementMaker = ObjectLocalPtr<dom::HtmlCustomElement> (*)(const std::wstring& tag);
using ScriptMaker = ObjectLocalPtr<Script> (*)();

// The maker receives the tag, so the element knows the name it was created under.
struct ElementRow {
    const wchar_t* tag;
    ElementMaker make;
};

// The maker takes no argument, which lets the table use lambdas without captures; these convert to
// plain function pointers.
struct ScriptRow {
    const wchar_t* src;
    ScriptMaker make;
};

// The board takes its own sheet alone, without the shared one.
ObjectLocalPtr<dom::HtmlCustomElement> MakeQuotationBoard(const std::wstring& tag)
{
    // Both files are read again for each board made, and an exception from loading either of them
    // leaves no board behind.
    return ObjectLocalPtr<MarketQuotationBoardElement>(new MarketQuotationBoardElement(
        tag, Utility::LoadTextFile(L"/client/custom-element/market-quotation-board.css"),
        Utility::LoadTextFile(L"/client/custom-element/market-quotation-board.html")));
}

// The tags in the order they are compared, one row per element class.
const std::vector<ElementRow> kElements = {
    {L"market-quotation-board", &MakeQuotationBoard},
    {L"drop-down", &DropDown::CreateInstance},
    {L"drop-down-input", &DropDownInput::CreateInstance},
    {L"quick-macro", &QuickMacro::CreateInstance},
    {L"head-menu", &HeadMenu::CreateInstance},
    {L"login-element", &LoginElement::CreateInstance},
    {L"login-route-table", &LoginRouteTable::CreateInstance},
    {L"key-board", &KeyBoard::CreateInstance},
    {L"bottom-menu", &BottomMenu::CreateInstance},
};

// The names carry no leading slash and no file extension, and a page has to ask for them in just
// this form.
const std::vector<ScriptRow> kScripts = {
    {L"client/main-form", [] { return ObjectLocalPtr<Script>(new MainFormScript); }},
    {L"client/login", [] { return ObjectLocalPtr<Script>(new LoginScript); }},
};

}  // namespace

ScriptObjectFactory::~ScriptObjectFactory() = default;

ObjectLocalPtr<dom::HtmlCustomElement> ScriptObjectFactory::CreateCustomElement(const std::wstring& tag)
{
    for (const ElementRow& row : kElements) {
        // Compares the whole text, case included, so "drop-down" does not catch "drop-down-input"
        // and "Drop-Down" finds nothing.
        if (tag == row.tag) {
            return row.make(tag);
        }
    }
    return ObjectLocalPtr<dom::HtmlCustomElement>();
}

// Makes a new script object on each match, so two pages with the same name do not share one. An
// unknown name gives an empty pointer, which the caller has to check for.
ObjectLocalPtr<Script> ScriptObjectFactory::CreateScript(const std::wstring& src)
{
    for (const ScriptRow& row : kScripts) {
        if (src == row.src) {
            return row.make();
        }
    }
    return ObjectLocalPtr<Script>();
}

}  // namespace norvane::tessel::test
