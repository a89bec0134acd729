/*
 * Makes the pieces of the docking layout's element tree, finds its parts by class name and keeps
 * its hover, border and tab row looks up to date. The tree itself holds the state, as classes and
 * element data, so the functions here store nothing between calls. The builders return detached
 * pieces that the caller has to insert. The listeners start from the event's element and climb to
 * the enclosing row or main frame, then search down again for what they change.
 */
#include "tesselcore/docking/detail/ExtendTree.h"

#include "tesselcore/docking/MultiWndExtendUtility.h"
#include "tesselcore/runtime/Json.h"

namespace norvane::tessel::ui::detail::extend {

namespace {

// The markup holds no blanks between tags, so that the pieces have element children only.
constexpr const wchar_t* kPanelMarkup =
    L"<div class=\"tessel-ui-multiwnd-extend-panel\" tabindex=\"0\">"
    L"<div class=\"tessel-ui-multiwnd-extend-panel-title\">"
    L"<div class=\"tessel-ui-multiwnd-extend-panel-title-top\"></div>"
    L"</div>"
    L"<div class=\"tessel-ui-multiwnd-extend-panel-content\"></div>"
    L"</div>";

constexpr const wchar_t* kTabMarkup =
    L"<div class=\"tessel-ui-multiwnd-extend-panel-title-item\">"
    L"<div class=\"tessel-ui-multiwnd-extend-panel-title-item-label\"></div>"
    L"<div class=\"tessel-ui-multiwnd-extend-panel-title-item-close\">"
    L"<div class=\"tessel-ui-multiwnd-extend-panel-title-item-close-img\">&#xe6a6;</div>"
    L"</div>"
    L"<div class=\"tessel-ui-multiwnd-extend-panel-title-item-right-shadow\"></div>"
    L"<div class=\"tessel-ui-multiwnd-extend-panel-title-item-right-separator\"></div>"
    L"</div>";

constexpr const wchar_t* kResizeElementMarkup =
    L"<multiwnd-extend-resize-custom class=\"multiwnd-extend-resize-custom\"></multiwnd-extend-resize-custom>";

constexpr const wchar_t* kRepeaterMarkup =
    L"<div class=\"multiwnd-extend-repeater\">"
    L"<multiwnd-extend-resize-custom class=\"repeater-multiwnd-extend-resize-custom\"></multiwnd-extend-resize-custom>"
    L"</div>";

constexpr const wchar_t* kPopOutMenuMarkup =
    L"<div class=\"container-droup-down-pop-frame\">"
    L"<div class=\"container-droup-down-pop-list\">"
    L"<div class=\"container-droup-down-pop-item\">弹出</div>"
    L"</div>"
    L"</div>";

}  // namespace

Query MakeContainer(const wchar_t* kind)
{
    Query container(L"<div class=\"" + std::wstring(kContainer) + L"\"></div>");
    if (kind != nullptr) {
        container.AddClass(kind);
    }
    return container;
}

Query MakeResizer(const wchar_t* kind)
{
    // The kind is joined straight into the markup, so unlike in MakeContainer it must not be null.
    return Query(L"<div class=\"" + std::wstring(kResizer) + L" " + kind + L"\"></div>");
}

Query MakePanel()
{
    return Query(std::wstring(kPanelMarkup));
}

Query MakeTab(const std::wstring& name)
{
    // The braces matter: with parentheses this line would declare a function that takes a
    // parameter called kTabMarkup.
    Query tab{std::wstring(kTabMarkup)};
    // The name is set as text after parsing and is not joined into the markup, so characters such
    // as < in a window's name cannot change the tab's structure.
    tab.Find(Dot(kLabel)).Text(name);
    return tab;
}

Query MakeResizeElement()
{
    return Query(std::wstring(kResizeElementMarkup));
}

Query MakeRepeater()
{
    return Query(std::wstring(kRepeaterMarkup));
}

Query MakePopOutMenu()
{
    return Query(std::wstring(kPopOutMenuMarkup));
}

Query TitleOf(const Query& panel)
{
    return panel.Children(Dot(kPanelTitle));
}

Query TitleRowOf(const Query& panel)
{
    return TitleOf(panel).Children(Dot(kTitleRow));
}

Query ContentOf(const Query& panel)
{
    return panel.Children(Dot(kContent));
}

Query RelaysIn(const Query& body)
{
    return body.Find(Dot(kMainFrame)).Find(Dot(kRepeater)).Find(Dot(kRelay));
}

bool ConfigSays(const Query& window, const wchar_t* key, const wchar_t* text)
{
    // Config data that is not a string is read as an empty text. A missing key gives false
    // whatever text is asked for, so HidesTitle leaves the title shown unless the config says
    // otherwise.
    const Variant config = window.Data(kConfigData);
    const std::shared_ptr<Json> parsed = Json::Parse(config.IsString() ? config.GetString() : std::wstring());
    return parsed->Exist(key) && parsed->Stringify(key, false) == text;
}

bool HidesTitle(const Query& window)
{
    return ConfigSays(window, L"/showTitle", L"false");
}

void ClearBordersIn(Query body)
{
    // Find covers descendants only, so the body is cleared on its own.
    body.RemoveClass(kClearBorder);
    // The class has to go on everywhere before the loop takes it off again. With an outer
    // container around two window containers that hold one panel each, the outer one keeps the
    // class and the two inner ones lose it.
    body.Find(Dot(kContainer)).AddClass(kClearBorder);
    for (const Query::NodeHandle& panel : body.Find(Dot(kPanel)).Get()) {
        Query(panel).Closest(Dot(kContainer)).RemoveClass(kClearBorder);
    }
}

Query TopContainersAround(const Query& set)
{
    // Only direct children of the main frame count, so containers nested deeper are left out.
    return set.Eq(0).ClosestEx(Dot(kMainFrame)).Children(Dot(kContainer));
}

Query MainFrameOf(const Query& target)
{
    const Query frames = target.Parents(Dot(kMainFrame));
    // Parents runs from the nearest outwards: for a target inside B inside A the list is B, A, and
    // index 1 picks A. The target itself counts only when no ancestor is a main frame.
    return frames ? frames.Eq(frames.GetLength() - 1) : target.Filter(Dot(kMainFrame)).Eq(0);
}

void MarkTabHover(ObjectLocalPtr<dom::Event> event)
{
    Query target(event->GetTarget());
    // A lone tab gets no hover look, as there is no other tab to choose.
    if (target.Closest(Dot(kTitleRow)).Find(Dot(kTab)).GetLength() > 1) {
        target.Find(Dot(kLabel)).AddClass(kLabelHover);
    }
}

void ClearTabHover(ObjectLocalPtr<dom::Event> event)
{
    // The number of tabs is not checked here, so the look also goes away if the row shrank to one
    // tab during the hover.
    Query(event->GetTarget()).Find(Dot(kLabel)).RemoveClass(kLabelHover);
}

void MarkCloseHover(ObjectLocalPtr<dom::Event> event)
{
    // The current target is the element the listener is bound to, so the image is found whichever
    // child the pointer is over.
    Query(event->GetCurrentTarget()).Find(Dot(kCloseImage)).AddClass(kCloseHover);
}

void ClearCloseHover(ObjectLocalPtr<dom::Event> event)
{
    Query(event->GetCurrentTarget()).Find(Dot(kCloseImage)).RemoveClass(kCloseHover);
}

void RelayoutMainFrameRows(ObjectLocalPtr<dom::Event> event)
{
    const Query frames = Query(event->GetCurrentTarget()).Parents(Dot(kMainFrame));
    // Searching from the outermost frame also reaches the rows of main frames nested inside it.
    RelayoutRows(frames.Eq(frames.GetLength() - 1).Find(Dot(kTitleRow)));
}

void BindTabHover(Query tabs)
{
    tabs.MouseMove(&MarkTabHover).MouseLeave(&ClearTabHover);
}

void BindCloseHover(Query closes)
{
    closes.MouseMove(&MarkCloseHover).MouseLeave(&ClearCloseHover);
}

void RelayoutRows(Query rows)
{
    MultiWndExtendUtility::TabsLayoutChange(rows);
    // Showing comes after the layout pass, so that the tabs end up visible whatever that pass did
    // to them.
    rows.Find(Dot(kTab)).Show();
}

}  // namespace norvane::tessel::ui::detail::extend
