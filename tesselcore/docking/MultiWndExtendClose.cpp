/*
 * Selects, closes and pops out windows, keeping a panel's tabs and its content children in step:
 * the tab at position k belongs to the window at position k. Closing has three courses, for the
 * last tab of a floating panel, the last tab of a docked one, and one tab among several. Popping
 * out is a close followed by a rebuild: the tab and window are remembered, removed by the ordinary
 * close, and put into a new floating panel with its own dialog. Docked changes are announced
 * through attributes on the relays in the body.
 */
#include "tesselcore/docking/MultiWndExtendUtility.h"

#include "tesselcore/docking/DialogExtend.h"
#include "tesselcore/docking/detail/ExtendTree.h"
#include "tesselcore/docking/detail/LayoutJson.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/ui/detail/ElementChildren.h"

#include <cmath>
#include <string>

namespace norvane::tessel::ui {

namespace {

using namespace detail::extend;
using detail::ElementChildren;

// Tells the page through the layout's change relays.
void Signal(const ObjectLocalPtr<dom::Document>& document, const wchar_t* attribute)
{
    RelaysIn(detail::BodyOf(document)).Attr(attribute, L"true");
}

// Takes the docked panel's container out of its split with one resizer beside it.
void CloseLastWindow(ObjectLocalPtr<dom::Document>& document, const Query& tab)
{
    Query container = tab.Closest(Dot(kContainer));
    // Taken before the removal, since the detached container could no longer lead to the rows that
    // need a new layout.
    const Query parent = container.Parent(L"");
    // Counted while the container is still in the tree, so 1 means that this close empties the
    // layout.
    if (detail::BodyOf(document).Find(Dot(kContainer)).GetLength() == 1) {
        Signal(document, kChangeEmpty);
    }
    detail::RemoveContainer(detail::kExtendNames, container);
    Query rows = parent.Find(Dot(kTitleRow));
    MultiWndExtendUtility::TabsLayoutChange(rows);
    MultiWndExtendUtility::HideOnlyOneContainerCloseBtn(rows, document);
    Signal(document, kChange);
}

// Gives the tab the select look without moving the shown window.
void MarkSelected(ObjectLocalPtr<dom::Document>& document, Query tab)
{
    tab.AddClass(kSelected);
    tab.Find(Dot(kRightSeparator)).AddClass(kSeparatorActive);
    tab.Find(Dot(kLabel)).AddClass(kLabelActive);
    MultiWndExtendUtility::SelectTabItem(document, tab);
}

void CloseOneOfMany(ObjectLocalPtr<dom::Document>& document, const Query& panel, Query tab, const Query& tabs)
{
    const int count = tabs.GetLength();
    const int index = MultiWndExtendUtility::GetTitleItemIndex(tab);
    // Both this set and tabs are gathered before the detaching below, so index and newIndex are
    // positions in the old order, with the closed entry still counted.
    const Query windows = ElementChildren(ContentOf(panel));
    if (windows.GetLength() > 2) {
        const Query next = detail::NextElement(tab).Filter(Dot(kTab));
        const Query previous = detail::PrevElement(tab).Filter(Dot(kTab));
        if (next) {
            MarkSelected(document, next);
        } else if (previous) {
            MarkSelected(document, previous);
        }
    }
    // The closing tab's state has to be read before it is detached, to be handed on to its
    // successor.
    const bool wasSelected = tab.HasClass(kSelected);
    const bool wasActive = tab.HasClass(kTitleActive);
    tab.Detach();
    windows.Eq(index).Detach();
    // The successor is the next tab, or the previous one when the last is closed: of three tabs,
    // closing index 1 gives 2, and closing index 2 gives 3 - 2 = 1.
    const int newIndex = index < count - 1 ? index + 1 : count - 2;
    Query newTab = tabs.Eq(newIndex);
    if (count == 2) {
        newTab.AddClass(kGrow);
        // The content is read afresh here, so position 0 is the one window that remains; its
        // config decides whether a lone window shows a title.
        if (HidesTitle(ElementChildren(ContentOf(panel)).Eq(0))) {
            TitleOf(panel).Hide();
        }
    }
    if (wasSelected) {
        windows.Eq(newIndex).Show();
        newTab.AddClass(kSelected);
        if (wasActive) {
            newTab.AddClass(kTitleActive);
        }
    }
    Query rows = panel.Find(Dot(kTitleRow));
    MultiWndExtendUtility::TabsLayoutChange(rows);
    // Settles the final state by showing the window at newTab's position and hiding its siblings.
    MultiWndExtendUtility::ProcessSelectWindow(newTab, false);
    Signal(document, kChange);
}

// The floating panel of a popped-out window, alone in its title row and laid out with the page.
Query MakeFloatingPanel(Query& tab, const Query& window)
{
    Query panel = MakePanel();
    TitleOf(panel).Hide();
    Query row = TitleRowOf(panel);
    row.Custom(&RelayoutMainFrameRows);
    tab.AddClass(kGrow);
    row.Append(tab).Append(MakeResizeElement());
    ContentOf(panel).Append(window);
    // This class is what later makes ProcessCloseWindow close the dialog instead of looking for a
    // split to take apart.
    return panel.AddClass(kFloat);
}

}  // namespace

void MultiWndExtendUtility::ProcessSelectWindow(Query& item, bool)
{
    // A set of several tabs, such as those a drop adds, selects its first: a row shows one window.
    Query tab = item.Closest(Dot(kTab)).Eq(0);
    // The whole row loses its selection marks first, so that no sibling keeps one when the marks
    // are set again below.
    const Query row = ElementChildren(tab.Parent(L""));
    Query(row).RemoveClass(kSelected);
    row.Find(Dot(kLabel)).RemoveClass(kLabelActive);
    row.Find(Dot(kCloseImage)).RemoveClass(kCloseActive);
    row.Find(Dot(kSeparatorActive)).RemoveClass(kSeparatorActive);
    row.Find(Dot(kBorderLeft)).RemoveClass(kBorderLeft);
    // A lone tab gets no selected look. With several, the separator before the tab is lit too, and
    // that one belongs to the previous tab.
    if (row.Find(Dot(kTab)).GetLength() > 1) {
        tab.Children(Dot(kRightSeparator)).AddClass(kSeparatorActive);
        detail::PrevElement(tab).Children(Dot(kRightSeparator)).AddClass(kSeparatorActive);
        tab.Children(Dot(kLabel)).AddClass(kLabelActive);
        tab.AddClass(kSelected);
        tab.Find(Dot(kCloseImage)).AddClass(kCloseActive);
    }
    const int index = GetTitleItemIndex(tab);
    if (tab.Parents(Dot(kPanelTitle)).Eq(0).Children(Dot(kTitleBottom)).HasClass(kTitleActive)) {
        tab.AddClass(kTitleActive);
        tab.Find(Dot(kCloseImage)).AddClass(kCloseActive);
    }
    const Query windows = ElementChildren(ContentOf(tab.Closest(Dot(kPanel))));
    for (int k = 0; k < windows.GetLength(); ++k) {
        if (k == index) {
            windows.Eq(k).Show();
        } else {
            windows.Eq(k).Hide();
        }
    }
}

// Accepts the tab or an element inside it, as both the panel and the tab are found by climbing
// from it.
void MultiWndExtendUtility::ProcessCloseWindow(ObjectLocalPtr<dom::Document>& document, Query& item)
{
    Query panel = item.Closest(Dot(kPanel));
    const Query tab = item.Closest(Dot(kTab));
    const Query tabs = ElementChildren(tab.Parent(L"")).Find(Dot(kTab));
    if (tabs.GetLength() <= 1 && panel.HasClass(kFloat)) {
        DialogExtend(panel).Close();
        // The inline size came from the dialog's use of the panel, so it is cleared along with the
        // floating mark before the panel leaves the tree.
        panel.RemoveClass(kFloat)
            .Css(cssom::CssPropertyName::Width, Variant())
            .Css(cssom::CssPropertyName::Height, Variant())
            .Detach();
    } else if (tabs.GetLength() <= 1) {
        CloseLastWindow(document, tab);
    } else {
        CloseOneOfMany(document, panel, tab, tabs);
    }
}

void MultiWndExtendUtility::PopWindow(ObjectLocalPtr<dom::Document>& document, Query& item, const tessel::Offset& offset)
{
    Query tab = item.Closest(Dot(kTab));
    // The window must be looked up before the close, because its position is derived from the
    // tab's place in the row, which the close takes away.
    const Query window = ElementChildren(ContentOf(tab.Closest(Dot(kPanel)))).Eq(GetTitleItemIndex(tab));
    ProcessCloseWindow(document, tab);
    Query panel = MakeFloatingPanel(tab, window);

    const Rect body = detail::BodyOf(document).OffsetRect();
    // Half the body is the fallback size, rounded to whole pixels: a body 1281 px wide gives 640.5
    // and so 641.
    float width = std::round(body.GetWidth() / 2);
    float height = std::round(body.GetHeight() / 2);
    const Variant preferredWidth = window.Data(kPreferredWidth);
    const Variant preferredHeight = window.Data(kPreferredHeight);
    // The preferred size counts only as a pair of positive values stored as strings; with just one
    // of them present, both fallbacks stay.
    if (preferredWidth.IsString() && preferredHeight.IsString() && preferredWidth.GetFloat() > 0 &&
        preferredHeight.GetFloat() > 0) {
        width = preferredWidth.GetFloat();
        height = preferredHeight.GetFloat();
    }
    const Variant name = window.Data(kPreferredName);
    DialogExtend dialog(panel);
    dialog.Build(document)
        .SetResizable(true)
        .SetSize(width, height)
        .SetTitle(name.IsString() ? name.GetString() : std::wstring(kFloatingTitle))
        .Open();
    // An offset of -100 in both coordinates means that no place was asked for, so the dialog stays
    // where it opened; -100 in one alone is applied as a real offset.
    if (offset.x != -100 || offset.y != -100) {
        dialog.SetOffset(offset);
    }
    ProcessSelectWindow(tab, false);
    // Focus and tab widths wait for the posted task, when the new dialog has been laid out and its
    // row can be measured.
    detail::PostAfterLayout(document, [tab] {
        Query(tab).ClosestEx(Dot(kPanel)).Focus();
        const Query frames = tab.Parents(Dot(kMainFrame));
        Query rows = frames.Eq(frames.GetLength() - 1).Find(Dot(kTitleRow));
        TabsLayoutChange(rows);
    });
}

}  // namespace norvane::tessel::ui
