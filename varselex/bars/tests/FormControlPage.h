#pragma once

#include "tesselcore/dom/Attr.h"
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "varselex/bars/DropDown.h"
#include "varselex/bars/DropDownInput.h"
#include "varselex/bars/QuickMacro.h"
#include "varselex/testing/TestObjectFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// One entry of a drop list; an empty type is left out.
struct ListItem {
    std::wstring id;
    std::wstring text;
    std::wstring type;
};

// The "drop-list" text of the items, with the JSON text of a row limit when one is given.
inline std::wstring DropList(const std::vector<ListItem>& items, const std::wstring& rowLimit = std::wstring())
{
    const std::shared_ptr<Json> root = Json::Create();
    root->SetObject(L"");
    if (!rowLimit.empty()) {
        root->Set(L"/pop-max-number", Json::Parse(rowLimit));
    }
    const std::shared_ptr<Json> list = root->SetArray(L"/list");
    for (const ListItem& item : items) {
        const std::shared_ptr<Json> entry = list->PushBackObject();
        entry->Set(L"/id", item.id);
        entry->Set(L"/text", item.text);
        if (!item.type.empty()) {
            entry->Set(L"/type", item.type);
        }
    }
    return root->Stringify(false);
}

// Items of the texts with the ids "1", "2" ... and, when typed, the types "t1", "t2" ...
inline std::vector<ListItem> Numbered(const std::vector<std::wstring>& texts, bool typed)
{
    std::vector<ListItem> items;
    for (std::size_t n = 0; n < texts.size(); ++n) {
        const std::wstring id = std::to_wstring(n + 1);
        items.push_back({id, texts[n], typed ? L"t" + id : std::wstring()});
    }
    return items;
}

// A page of the form controls' tests: the page harness with a factory of the three elements, a body
// under a sheet of the test's own, and a listener on the body that writes every custom event that
// reaches it as "<uri> <param>".
class FormControlPage : public PageHarness {
public:
    explicit FormControlPage(Settings settings = Settings())
        : PageHarness(settings)
    {
        const auto factory = std::make_shared<TestObjectFactory>();
        factory->AddElement(L"drop-down", &DropDown::CreateInstance);
        factory->AddElement(L"drop-down-input", &DropDownInput::CreateInstance);
        factory->AddElement(L"quick-macro", &QuickMacro::CreateInstance);
        RegisterObjectFactory(factory);
    }

    // The body is 1000 x 700 of #203040 with its content at the top left.
    bool LoadBody(const std::string& body, const std::string& style = std::string())
    {
        WriteResource("/form-control-test.css",
                      "body { margin: 0; flex-direction: column; align-items: flex-start; background-color: #203040; "
                      "font-size: 13px; }\n" + style);
        if (!LoadFragment(body, "<link rel=\"stylesheet\" href=\"/form-control-test.css\"/>")) {
            return false;
        }
        OnShown(L"body", [this](Query found) {
            found.Custom([this](ObjectLocalPtr<dom::Event> event) {
                const auto* custom = dynamic_cast<const dom::CustomEvent*>(event.Get());
                if (custom != nullptr) {
                    events_.push_back(Utility::ConvertString(custom->GetUri() + L" " + custom->GetParam()));
                }
            });
        });
        return true;
    }

    // Sets the attributes of the elements the selector finds in one change, as page code does.
    void Set(const std::wstring& selector, const std::vector<dom::Attr>& attributes)
    {
        OnShown(selector, [&](Query found) { found.Attr(attributes); });
        harness().DrawFrame();
    }
    void Set(const std::wstring& selector, const std::wstring& name, const std::wstring& value)
    {
        Set(selector, {dom::Attr(name, value)});
    }
    std::wstring Attr(const std::wstring& selector, const std::wstring& name)
    {
        std::wstring value;
        OnShown(selector, [&](Query found) { value = found.Attr(name); });
        return value;
    }

    // Runs fn on the window thread with what the part selector finds inside the first host the host
    // selector finds, its closed shadow content included.
    void Inside(const std::wstring& host, const std::wstring& part, const std::function<void(Query)>& fn)
    {
        OnShown(host, [&](Query found) {
            Query root = found.Eq(0);
            root.SetShadowRootMode(true);
            fn(root.Find(part));
        });
    }
    std::string PartText(const std::wstring& host, const std::wstring& part)
    {
        std::wstring text;
        Inside(host, part, [&](Query found) { text = found.Text(); });
        return Utility::ConvertString(text);
    }
    std::string PartValue(const std::wstring& host, const std::wstring& part)
    {
        std::wstring value;
        Inside(host, part, [&](Query found) { value = found.Val(); });
        return Utility::ConvertString(value);
    }
    bool PartHasClass(const std::wstring& host, const std::wstring& part, const std::wstring& name)
    {
        bool has = false;
        Inside(host, part, [&](Query found) { has = found.HasClass(name); });
        return has;
    }
    int PartCount(const std::wstring& host, const std::wstring& part)
    {
        int count = 0;
        Inside(host, part, [&](Query found) { count = found.GetLength(); });
        return count;
    }

    // The events heard since the last call, in order.
    std::vector<std::string> Events() { return std::exchange(events_, {}); }

    // The box of the first element the selector finds; a failed expectation and an empty one when none does.
    Rect Box(const std::wstring& selector)
    {
        const std::optional<Rect> box = BoxOf(selector);
        EXPECT_TRUE(box.has_value()) << Utility::ConvertString(selector);
        return box.value_or(Rect());
    }
    void ClickBox(const std::wstring& selector)
    {
        const Rect box = Box(selector);
        Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    }
    void Press(const wchar_t* code) { KeyDown(code); }

    LogCapture log;

private:
    std::vector<std::string> events_;
};

}  // namespace norvane::tessel::test
