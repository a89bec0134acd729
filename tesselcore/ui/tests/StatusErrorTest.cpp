/*
 * Runs button, popup and popup menu operations on controls that are not ready for them, and checks
 * the error each gives, or that it gives none. A table pairs every operation with its expected
 * error and a lambda that calls it on a temporary control, and ExpectStatusChecks runs the whole
 * table over a single page. A control made without arguments has no target; one made from `box`
 * has a target but was never built, and that choice decides which of the two errors a case can
 * expect.
 */
#include "StatusCases.h"

#include "tesselcore/ui/Button.h"
#include "tesselcore/ui/Popup.h"
#include "tesselcore/ui/PopupMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using DocumentHandle = ObjectLocalPtr<dom::Document>;

// An item callback takes two strings and a Query and returns an int, so Holding does not fit here.
// The token copied into the lambda keeps the use count above 1 for as long as a control keeps the
// callback.
ui::PopupMenu::ItemClick ItemHolding(const Token& token)
{
    return [token](const std::wstring&, const std::wstring&, Query&) { return 0; };
}

const std::vector<StatusCase>& Cases()
{
    // Built on the first call and kept, so the reference handed out stays valid. The lambdas
    // capture nothing: document, box and token come in as arguments for each case.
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
             // Unlike Popup::Build above, this must not throw without a target.
             ui::PopupMenu().Build(document);
         }},
        {"PopupMenu::IsOpen", nullptr, [](auto&, Query&, auto&) { ui::PopupMenu().IsOpen(); }},
        {"PopupMenu::Close without a target", kNotAttached, [](auto&, Query&, auto&) { ui::PopupMenu().Close(false); }},
        {"PopupMenu::SetWidth", kNotBuilt, [](auto&, Query& box, auto&) { ui::PopupMenu(box).SetWidth(100); }},
        {"PopupMenu::SetHeight", kNotBuilt, [](auto&, Query& box, auto&) { ui::PopupMenu(box).SetHeight(100); }},
        {"PopupMenu::AddItem", kNotBuilt, [](auto&, Query& box, auto&) { ui::PopupMenu(box).AddItem(L"a", L"1", false); }},
        {"PopupMenu::AddItemList(lists)", kNotBuilt, [](auto&, Query& box, auto&) {
             // One list serves as both arguments, so a difference in length cannot be what the
             // call objects to.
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

TEST(StatusErrorTest, EachOperationChecksFirstAndLeavesEverythingAsItWas)
{
    ExpectStatusChecks(Cases());
}

}  // namespace
}  // namespace norvane::tessel::test
