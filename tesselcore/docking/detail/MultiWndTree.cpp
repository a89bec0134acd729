#include "tesselcore/docking/detail/MultiWndTree.h"

#include "tesselcore/ui/detail/ElementChildren.h"

#include <string>

namespace norvane::tessel::ui::detail::multiwnd {

namespace {

constexpr const wchar_t* kPanelMarkup =
    L"<div class=\"tessel-ui-multiwnd-panel\" tabindex=\"0\">"
    L"<div class=\"tessel-ui-multiwnd-panel-title\">"
    L"<div class=\"tessel-ui-multiwnd-panel-title-top\"></div>"
    L"<div class=\"tessel-ui-multiwnd-panel-title-bottom tessel-ui-multiwnd-panel-title-selected\"></div>"
    L"</div>"
    L"<div class=\"tessel-ui-multiwnd-panel-content\"></div>"
    L"</div>";

constexpr const wchar_t* kTabMarkup =
    L"<div class=\"tessel-ui-multiwnd-panel-title-item\">"
    L"<div class=\"tessel-ui-multiwnd-panel-title-item-label\"></div>"
    L"<div class=\"tessel-ui-multiwnd-panel-title-item-close\">&#xe6a6;</div>"
    L"</div>";

std::wstring Dot(const wchar_t* className)
{
    return L"." + std::wstring(className);
}

float PreferredValue(const Query& window, const wchar_t* name)
{
    const Query first = window.Eq(0);
    const Variant value = first.Data(name);
    return value.IsString() ? value.GetFloat() : 0.0f;
}

Query ContentOf(const Query& panel)
{
    return panel.Children(Dot(kContent));
}

}  // namespace

Query MakePanel()
{
    return Query(std::wstring(kPanelMarkup));
}

Preferred FillPanel(Query& panel, const std::shared_ptr<Json>& node, const WindowFactory& factory)
{
    Preferred preferred;
    bool placed = false;
    Query content = ContentOf(panel);
    Query row = panel.Children(Dot(kPanelTitle)).Children(Dot(kTitleRow));
    for (std::uint64_t index = 0; index < node->GetLength(L"/items"); ++index) {
        const WindowItem item = ReadWindowItem(node->Get(L"/items")->Get(static_cast<int>(index)));
        Query window = MakeWindow(kMultiWndNames, factory, item);
        if (!window) {
            continue;
        }
        if (!placed) {
            placed = true;
            preferred = PreferredOf(window);
        }
        const bool first = !ElementChildren(content);
        if (!first) {
            window.Hide();
        }
        content.Append(window);
        Query tab{std::wstring(kTabMarkup)};
        tab.Children(L".tessel-ui-multiwnd-panel-title-item-label").Text(item.name);
        if (first) {
            tab.AddClass(kSelected);
        }
        row.Append(tab);
    }
    const Query tabs = row.Children(Dot(kTab));
    if (tabs.GetLength() == 1) {
        Query(tabs).AddClass(kGrow);
    }
    return preferred;
}

Preferred PreferredOf(const Query& window)
{
    const Preferred preferred{PreferredValue(window, kPreferredWidth), PreferredValue(window, kPreferredHeight)};
    return preferred.width > 0 && preferred.height > 0 ? preferred : Preferred();
}

int IndexInParent(const Query& node)
{
    const Query siblings = ElementChildren(node.Parent(L""));
    if (siblings.GetLength() <= 1) {
        return 0;
    }
    for (int index = 0; index < siblings.GetLength(); ++index) {
        if (Query(siblings.Get(index)) == node) {
            return index;
        }
    }
    return 0;
}

void SelectTitleItem(const Query& node)
{
    Query item = node.Closest(Dot(kTab));
    Query tabs = ElementChildren(item.Parent(L""));
    if (tabs.GetLength() < 2) {
        return;
    }
    tabs.RemoveClass(std::wstring(kSelected) + L" " + kActive);
    item.AddClass(kSelected);
    if (item.Closest(Dot(kPanelTitle)).Children(Dot(kTitleBar)).HasClass(kActive)) {
        item.AddClass(kActive);
    }
    const int selected = IndexInParent(item);
    const Query windows = ElementChildren(ContentOf(item.Closest(Dot(kPanel))));
    for (int index = 0; index < windows.GetLength(); ++index) {
        if (index == selected) {
            windows.Eq(index).Show();
        } else {
            windows.Eq(index).Hide();
        }
    }
}

void JoinAfterTab(const Query& panel, const Query& target)
{
    Query tabs = panel.Children(Dot(kPanelTitle)).Find(Dot(kTab));
    const Query windows = ElementChildren(ContentOf(panel));
    const int index = IndexInParent(target);
    tabs.RemoveClass(kGrow);
    Query(target).After(tabs).RemoveClass(kGrow);
    ElementChildren(ContentOf(target.Closest(Dot(kPanel)))).Eq(index).After(windows);
    SelectTitleItem(tabs.Eq(0));
    target.Closest(Dot(kPanel)).Focus();
}

}  // namespace norvane::tessel::ui::detail::multiwnd
