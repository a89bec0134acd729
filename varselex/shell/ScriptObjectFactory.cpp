#include "varselex/shell/ScriptObjectFactory.h"

#include "tesselcore/dom/HtmlCustomElement.h"
#include "varselex/bars/BottomMenu.h"
#include "varselex/bars/DropDown.h"
#include "varselex/bars/DropDownInput.h"
#include "varselex/bars/QuickMacro.h"
#include "varselex/login/KeyBoard.h"
#include "varselex/login/LoginElement.h"
#include "varselex/shell/LoginScript.h"

#include <vector>

namespace norvane::tessel::test {

namespace {

using ElementMaker = ObjectLocalPtr<dom::HtmlCustomElement> (*)(const std::wstring& tag);
using ScriptMaker = ObjectLocalPtr<Script> (*)();

struct ElementRow {
    const wchar_t* tag;
    ElementMaker make;
};

struct ScriptRow {
    const wchar_t* src;
    ScriptMaker make;
};

// The tags in the order they are compared, one row per element class.
const std::vector<ElementRow> kElements = {
    {L"drop-down", &DropDown::CreateInstance},
    {L"drop-down-input", &DropDownInput::CreateInstance},
    {L"quick-macro", &QuickMacro::CreateInstance},
    {L"login-element", &LoginElement::CreateInstance},
    {L"key-board", &KeyBoard::CreateInstance},
    {L"bottom-menu", &BottomMenu::CreateInstance},
};

const std::vector<ScriptRow> kScripts = {
    {L"client/login", [] { return ObjectLocalPtr<Script>(new LoginScript); }},
};

}  // namespace

ScriptObjectFactory::~ScriptObjectFactory() = default;

ObjectLocalPtr<dom::HtmlCustomElement> ScriptObjectFactory::CreateCustomElement(const std::wstring& tag)
{
    for (const ElementRow& row : kElements) {
        if (tag == row.tag) {
            return row.make(tag);
        }
    }
    return ObjectLocalPtr<dom::HtmlCustomElement>();
}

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
