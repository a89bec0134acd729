/*
 * Lists misuses of the dialog, toast and message box as status cases, each pairing an operation's
 * name and expected status with a lambda that performs it on a freshly made control. A control
 * made without content is expected to give kNotAttached from its builds and from Close. One that
 * holds the box but was never built is expected to give kNotBuilt from its setters, button calls
 * and Open. The dialog and toast share one templated list, the message box has its own, and a
 * single call checks them joined.
 */
#include "StatusCases.h"

#include "tesselcore/ui/Dialog.h"
#include "tesselcore/ui/MessageBox.h"
#include "tesselcore/ui/Toast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using DocumentHandle = ObjectLocalPtr<dom::Document>;

// The checks of a dialog or a toast, each operation named after the control.
template <typename Control>
std::vector<StatusCase> TitledFrameCases(const std::string& name)
{
    // Captures name by reference, which is sound because it is called only while the list below is
    // being filled; "Toast" and "Close" give "Toast::Close".
    const auto named = [&](const char* operation) { return name + "::" + operation; };
    return {
        {named("Build(document)"), kNotAttached, [](const DocumentHandle& document, Query&, auto&) {
             Control().Build(document);
         }},
        {named("Build(document, parent)"), kNotAttached, [](const DocumentHandle& document, Query& box, auto&) {
             Control().Build(document, box);
         }},
        {named("Build2"), kNotAttached, [](const DocumentHandle& document, Query& box, const Token& token) {
             // The completion callback does nothing except keep its own copy of the token.
             Control().Build2(document, box, [token] {});
         }},
        {named("Close"), kNotAttached, [](auto&, Query&, auto&) { Control().Close(); }},
        {named("SetModal"), kNotBuilt, [](auto&, Query& box, auto&) { Control(box).SetModal(true); }},
        {named("SetResizable"), kNotBuilt, [](auto&, Query& box, auto&) { Control(box).SetResizable(true); }},
        {named("SetTitle"), kNotBuilt, [](auto&, Query& box, auto&) { Control(box).SetTitle(L"title"); }},
        {named("SetSize"), kNotBuilt, [](auto&, Query& box, auto&) { Control(box).SetSize(10, 10); }},
        {named("AddButton"), kNotBuilt, [](auto&, Query& box, const Token& token) {
             Control(box).AddButton(L"label", Holding(token));
         }},
        {named("AddCloseButton"), kNotBuilt, [](auto&, Query& box, auto&) { Control(box).AddCloseButton(L"label"); }},
        {named("Open"), kNotBuilt, [](auto&, Query& box, auto&) { Control(box).Open(); }},
    };
}

TEST(FrameStatusErrorTest, EachOperationChecksFirstAndLeavesEverythingAsItWas)
{
    std::vector<StatusCase> cases = TitledFrameCases<ui::Dialog>("Dialog");
    // The loop keeps the returned temporary vector alive to its end, so its elements may be moved
    // out.
    for (StatusCase& toast : TitledFrameCases<ui::Toast>("Toast")) {
        cases.push_back(std::move(toast));
    }
    // Kept apart from the template because the calls differ: no Build2, SetResizable or SetTitle
    // here, and AddCloseButton also takes a callback.
    const std::vector<StatusCase> messageBox = {
        {"MessageBox::Build(document)", kNotAttached, [](const DocumentHandle& document, Query&, auto&) {
             ui::MessageBox().Build(document);
         }},
        {"MessageBox::Build(document, parent)", kNotAttached, [](const DocumentHandle& document, Query& box, auto&) {
             ui::MessageBox().Build(document, box);
         }},
        {"MessageBox::Close", kNotAttached, [](auto&, Query&, auto&) { ui::MessageBox().Close(); }},
        {"MessageBox::SetModal", kNotBuilt, [](auto&, Query& box, auto&) { ui::MessageBox(box).SetModal(true); }},
        {"MessageBox::SetSize", kNotBuilt, [](auto&, Query& box, auto&) { ui::MessageBox(box).SetSize(10, 10); }},
        {"MessageBox::AddButton", kNotBuilt, [](auto&, Query& box, const Token& token) {
             ui::MessageBox(box).AddButton(L"label", Holding(token));
         }},
        {"MessageBox::AddCloseButton", kNotBuilt, [](auto&, Query& box, const Token& token) {
             ui::MessageBox(box).AddCloseButton(L"label", Holding(token));
         }},
        {"MessageBox::Open", kNotBuilt, [](auto&, Query& box, auto&) { ui::MessageBox(box).Open(); }},
    };
    // Copies, since messageBox is const; the total is 11 + 11 + 8 = 30 cases.
    cases.insert(cases.end(), messageBox.begin(), messageBox.end());
    ExpectStatusChecks(cases);
}

}  // namespace
}  // namespace norvane::tessel::test
