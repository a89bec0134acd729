#include "ControlPage.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/ui/Button.h"
#include "tesselcore/ui/Popup.h"
#include "tesselcore/ui/PopupMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using DocumentHandle = ObjectLocalPtr<dom::Document>;
using Token = std::shared_ptr<int>;

constexpr const char* kNotAttached = "StatusError: have not attached target";
constexpr const char* kNotBuilt = "StatusError: have not built control";

// Function objects that hold the token while they live.
dom::EventListener Holding(const Token& token)
{
    return [token](ObjectLocalPtr<dom::Event>) {};
}

ui::PopupMenu::ItemClick ItemHolding(const Token& token)
{
    return [token](const std::wstring&, const std::wstring&, Query&) { return 0; };
}

// One operation on a control that has no target or was not built, and the error it must throw
// (none: nullptr). `box` is a selection of the page's #box, for the controls that have a target.
struct StatusCase {
    const char* operation;
    const char* error;
    std::function<void(const DocumentHandle& document, Query& box, const Token& token)> call;
};

const std::vector<StatusCase>& Cases()
{
    static const std::vector<StatusCase> cases = {
        {"Button::Build", kNotAttached, [](auto&, Query&, auto&) { ui::Button().Build(); }},
        {"Button::SetLabel", kNotAttached, [](auto&, Query&, auto&) { ui::Button().SetLabel(L"label"); }},
        {"Button::SetEnabled", kNotAttached, [](auto&, Query&, auto&) { ui::Button().SetEnabled(false); }},
        {"Button::OnClick", kNotAttached, [](auto&, Query&, const Token& token) { ui::Button().OnClick(Holding(token)); }},

        {"Popup::Build(document)", kNotAttached, [](const DocumentHandle& document, Query&, auto&) {
             ui::Popup().Build(document, true);
         }},
        {"Popup::Build(document, parent)", kNotAttached, [](const DocumentHandle& document, Query& box, auto&) {
             ui::Popup().Build(document, box, true);
         }},
        {"Popup::Close", kNotAttached, [](auto&, Query&, auto&) { ui::Popup().Close(true); }},
        {"Popup::SetOffset", kNotBuilt, [](auto&, Query& box, auto&) { ui::Popup(box).SetOffset(Offset(5, 5)); }},
        {"Popup::Open", kNotBuilt, [](auto&, Query& box, const Token& token) { ui::Popup(box).Open(Holding(token)); }},

        {"PopupMenu::Build", nullptr, [](const DocumentHandle& document, Query&, auto&) {
             ui::PopupMenu().Build(document);
         }},
        {"PopupMenu::IsOpen", nullptr, [](auto&, Query&, auto&) { ui::PopupMenu().IsOpen(); }},
        {"PopupMenu::Close without a target", kNotAttached, [](auto&, Query&, auto&) { ui::PopupMenu().Close(false); }},
        {"PopupMenu::SetWidth", kNotBuilt, [](auto&, Query& box, auto&) { ui::PopupMenu(box).SetWidth(100); }},
        {"PopupMenu::SetHeight", kNotBuilt, [](auto&, Query& box, auto&) { ui::PopupMenu(box).SetHeight(100); }},
        {"PopupMenu::AddItem", kNotBuilt, [](auto&, Query& box, auto&) { ui::PopupMenu(box).AddItem(L"a", L"1", false); }},
        {"PopupMenu::AddItemList(lists)", kNotBuilt, [](auto&, Query& box, auto&) {
             const std::vector<std::wstring> labels{L"a"};
             ui::PopupMenu(box).AddItemList(labels, labels);
         }},
        {"PopupMenu::AddItemList(json)", kNotBuilt, [](auto&, Query& box, auto&) {
             ui::PopupMenu(box).AddItemList(LR"({"menu": [{"menu-label": "a"}]})");
         }},
        {"PopupMenu::AddItemList(json, matchLabel, extra)", kNotBuilt, [](auto&, Query& box, auto&) {
             ui::PopupMenu(box).AddItemList(LR"({"menu": [{"menu-label": "a", "sub-menu": []}]})", L"a", box);
         }},
        {"PopupMenu::SetOffset", kNotBuilt, [](auto&, Query& box, auto&) { ui::PopupMenu(box).SetOffset(Offset(5, 5)); }},
        {"PopupMenu::Open", kNotBuilt, [](auto&, Query& box, auto&) { ui::PopupMenu(box).Open(); }},
        {"PopupMenu::Open2", kNotBuilt, [](auto&, Query& box, const Token& token) {
             ui::PopupMenu(box).Open2(Holding(token));
         }},
        {"PopupMenu::OnItemClick", kNotBuilt, [](auto&, Query& box, const Token& token) {
             ui::PopupMenu(box).OnItemClick(ItemHolding(token));
         }},
    };
    return cases;
}

// Each operation makes its own check first: it throws its error, or none, and has changed neither the
// page nor its target selection, nor kept the function object it was given.
TEST(StatusErrorTest, EachOperationChecksFirstAndLeavesEverythingAsItWas)
{
    ControlPage page;
    ASSERT_TRUE(page.LoadBody("<div id=\"box\"><div id=\"inner\">text</div></div>",
                              "#box { position: absolute; left: 10px; top: 10px; width: 50px; height: 20px; }"));
    const std::string before = page.Dump(L"body");

    for (const StatusCase& c : Cases()) {
        const Token token = std::make_shared<int>(0);
        std::optional<std::string> thrown;
        int boxNodes = 0;
        page.Act([&](const DocumentHandle& document) {
            Query box(document, L"#box");
            try {
                c.call(document, box, token);
            } catch (const Exception& failure) {
                thrown = Utility::ConvertString(failure.GetMessageAsString());
            }
            boxNodes = box.GetLength();
        });
        if (c.error != nullptr) {
            EXPECT_EQ(thrown, c.error) << c.operation;
        } else {
            EXPECT_FALSE(thrown) << c.operation << ": " << *thrown;
        }
        EXPECT_EQ(token.use_count(), 1) << c.operation;
        EXPECT_EQ(boxNodes, 1) << c.operation;
        EXPECT_EQ(page.Dump(L"body"), before) << c.operation;
    }
}

}  // namespace
}  // namespace norvane::tessel::test
