/*
 * Builds and rearranges the panels of the multi-window layout. A panel pairs its tabs with its
 * windows purely by position, so the functions that add, select or close a tab treat both lists
 * alike. A docked panel sits in a window container, which SplitBeside turns into a split and
 * RemoveContainer takes out again. A floating panel is marked with kFloat and wrapped by a Dialog,
 * and the closing functions choose their path by that class.
 */
#include "tesselcore/docking/detail/MultiWndTree.h"

#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/ui/Dialog.h"
#include "tesselcore/ui/detail/ElementChildren.h"

#include <cmath>

#include <string>

namespace norvane::tessel::ui::detail::multiwnd {

namespace {

// The title row and the content must stay direct children at these levels, because the lookups go
// down step by step with Children.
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
    // Only a value stored as text counts; any other type gives 0, which PreferredOf treats as no
    // preference.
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
        // An item without a window gets no tab either, which keeps the nth tab beside the nth
        // window.
        if (!window) {
            continue;
        }
        if (!placed) {
            placed = true;
            // The first window that was made decides the panel's preferred size, not the first
            // item of the node.
            preferred = PreferredOf(window);
        }
        // This must be asked before the append. Only a window entering an empty content stays
        // visible and has its tab selected.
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
    // A preference needs both sizes: a width of 300 without a height falls back to the default.
    return preferred.width > 0 && preferred.height > 0 ? preferred : Preferred();
}

int IndexInParent(const Query& node)
{
    const Query siblings = ElementChildren(node.Parent(L""));
    // An only child, a node without siblings to search and a node not found all give 0, so 0 does
    // not prove a match.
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
    // A lone tab is left untouched, so callers that need it marked or its window shown must do
    // that themselves.
    if (tabs.GetLength() < 2) {
        return;
    }
    tabs.RemoveClass(std::wstring(kSelected) + L" " + kActive);
    item.AddClass(kSelected);
    // The tab takes over the active mark only when its title bar carries it.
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

void JoinBesideTab(const Query& tabs, const Query& windows, const Query& target, bool after)
{
    Query moved = tabs;
    moved.RemoveClass(kGrow);
    if (target.HasClass(kPanel)) {
        // A panel without tabs takes the tabs and their windows as its own.
        target.Children(Dot(kPanelTitle)).Children(Dot(kTitleRow)).Append(moved);
        ContentOf(target).Append(windows);
        // SelectTitleItem ignores a lone tab, so its classes and its window are set here.
        if (moved.GetLength() == 1) {
            moved.AddClass(std::wstring(kGrow) + L" " + kSelected);
            Query(windows).Show();
        }
        SelectTitleItem(moved.Eq(0));
        Query(target).Focus();
        return;
    }
    // The index and the window beside it are taken before the insertion shifts the positions.
    // Adding D after B in A, B, C gives A, B, D, C in both lists.
    const int index = IndexInParent(target);
    Query beside = target;
    Query window = ElementChildren(ContentOf(target.Closest(Dot(kPanel)))).Eq(index);
    if (after) {
        beside.After(moved);
        window.After(windows);
    } else {
        beside.Before(moved);
        window.Before(windows);
    }
    beside.RemoveClass(kGrow);
    // Selection comes after both insertions, because it finds the window by the tab's new index.
    SelectTitleItem(moved.Eq(0));
    beside.Closest(Dot(kPanel)).Focus();
}

void CloseTitleItem(const Query& node)
{
    Query panel = node.Closest(L"." + std::wstring(kPanel));
    Query item = node.Closest(L"." + std::wstring(kTab));
    // Both lists are taken before anything is detached, and the indexes below refer to this old
    // order.
    const Query tabs = ElementChildren(item.Parent(L""));
    const Query windows = ElementChildren(panel.Children(L"." + std::wstring(kContent)));
    const int count = tabs.GetLength();
    // The last tab of a floating panel takes the dialog with it. The tab and window remain inside
    // the detached panel, from which a drag can still move them.
    if (panel.HasClass(kFloat) && count <= 1) {
        Dialog(panel).Close();
        panel.RemoveClass(kFloat)
            .Css(cssom::CssPropertyName::Width, Variant())
            .Css(cssom::CssPropertyName::Height, Variant())
            .Detach();
    } else if (count > 1) {
        const int index = IndexInParent(item);
        const bool selected = item.HasClass(kSelected);
        const bool active = item.HasClass(kActive);
        item.Detach();
        windows.Eq(index).Detach();
        // The right neighbour follows, or the left one for the last tab: of three tabs, closing
        // index 1 selects 2 and closing index 2 selects 1. An unselected tab closes without
        // changing the selection.
        const int next = index < count - 1 ? index + 1 : count - 2;
        Query successor = tabs.Eq(next);
        if (count == 2) {
            successor.AddClass(kGrow);
        }
        if (selected) {
            windows.Eq(next).Show();
            successor.AddClass(kSelected);
            if (active) {
                successor.AddClass(kActive);
            }
        }
    } else {
        detail::RemoveContainer(kMultiWndNames, item.Closest(L"." + std::wstring(kMultiWndNames.container)));
    }
}


void RemovePanel(Query panel)
{
    if (!panel.HasClass(kFloat)) {
        RemoveContainer(kMultiWndNames, panel.Closest(Dot(kMultiWndNames.container)));
        return;
    }
    Dialog(panel).Close();
    // Width and height are cleared so that no size from floating stays on the panel when it is
    // docked again.
    panel.RemoveClass(kFloat).Css(cssom::CssPropertyName::Width, Variant()).Css(cssom::CssPropertyName::Height, Variant()).Detach();
}

void SplitBeside(const Query& added, const Query& target, int side)
{
    // The sides are DropZone values: 4 Top, 5 Right, 6 Bottom, 7 Left.
    const bool vertical = side == 4 || side == 6;
    Query container = target.Closest(Dot(kMultiWndNames.container));
    // The container is measured before its content moves. A width of 801 gives 401, as std::round
    // takes halves away from zero.
    const float half = std::round((vertical ? container.Height() : container.Width()) / 2);
    Query fresh(L"<div class=\"" + std::wstring(kMultiWndNames.container) + L" " + kMultiWndNames.window + L"\"></div>");
    fresh.Append(added);
    MakeFixed(fresh, half);
    Query old(L"<div class=\"" + std::wstring(kMultiWndNames.container) + L" " + kMultiWndNames.window + L"\"></div>");
    // The existing children move into a container of their own, leaving the outer one empty to
    // become the split. It keeps its element and so its place and size in its parent.
    old.Append(ElementChildren(container));
    container.RemoveClass(kMultiWndNames.window).AddClass(vertical ? kMultiWndNames.vertical : kMultiWndNames.horizontal);
    const Query resizer(L"<div class=\"" + std::wstring(vertical ? kMultiWndNames.resizerVertical : kMultiWndNames.resizerHorizontal) +
                        L"\"></div>");
    // For Top and Left the new container comes before the resizer, for Right and Bottom after it.
    const bool first = side == 4 || side == 7;
    container.Append(first ? fresh : old).Append(resizer).Append(first ? old : fresh);
}

Query PanelOf(Query tab, const Query& window)
{
    Query panel = MakePanel();
    // Appending moves the tab and the window out of their former parents. The tab gets kGrow
    // because it is alone in its row.
    panel.Children(Dot(kPanelTitle)).Children(Dot(kTitleRow)).Append(tab.AddClass(kGrow));
    ContentOf(panel).Append(window);
    return panel;
}

void FloatPanel(const ObjectLocalPtr<dom::Document>& document, const Query& layoutTarget, Query panel,
                const Query& window)
{
    const Rect body = BodyOf(document).OffsetRect();
    Preferred size = PreferredOf(window);
    // Testing the width is enough, since PreferredOf gives two positive sizes or the default.
    // Without a preference, a body of 1280 x 720 gives a dialog of 640 x 360.
    if (size.width <= 0) {
        size = {std::round(body.GetWidth() * 0.5f), std::round(body.GetHeight() * 0.5f)};
    }
    const Variant name = window.Eq(0).Data(kPreferredName);
    const std::wstring title = name.IsString() && !name.GetString().empty() ? name.GetString() : L"悬浮窗口";
    // HitTest, CloseTitleItem and RemovePanel recognise a floating panel by this class alone.
    panel.AddClass(kFloat);
    Dialog(panel).Build(document, layoutTarget).SetResizable(true).SetSize(size.width, size.height).SetTitle(title).Open();
}

}  // namespace norvane::tessel::ui::detail::multiwnd
