#pragma once

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <string>

namespace norvane::tessel::ui::detail {

// The class names, data names and pieces of the docking layout's element tree, which is the whole
// model of a layout: its operations find what they work on by these names.
namespace extend {

inline constexpr const wchar_t* kContainer = L"tessel-ui-multiwnd-extend-container";
inline constexpr const wchar_t* kHorizontal = L"tessel-ui-multiwnd-extend-container-horizontal";
inline constexpr const wchar_t* kVertical = L"tessel-ui-multiwnd-extend-container-vertical";
inline constexpr const wchar_t* kWindowKind = L"tessel-ui-multiwnd-extend-container-window";
inline constexpr const wchar_t* kResizer = L"tessel-ui-multiwnd-extend-resizer";
inline constexpr const wchar_t* kResizerHorizontal = L"tessel-ui-multiwnd-extend-resizer-horizontal";
inline constexpr const wchar_t* kResizerVertical = L"tessel-ui-multiwnd-extend-resizer-vertical";
inline constexpr const wchar_t* kPanel = L"tessel-ui-multiwnd-extend-panel";
inline constexpr const wchar_t* kPanelTitle = L"tessel-ui-multiwnd-extend-panel-title";
inline constexpr const wchar_t* kTitleRow = L"tessel-ui-multiwnd-extend-panel-title-top";
inline constexpr const wchar_t* kTitleBottom = L"tessel-ui-multiwnd-extend-panel-title-bottom";
inline constexpr const wchar_t* kTab = L"tessel-ui-multiwnd-extend-panel-title-item";
inline constexpr const wchar_t* kLabel = L"tessel-ui-multiwnd-extend-panel-title-item-label";
inline constexpr const wchar_t* kClose = L"tessel-ui-multiwnd-extend-panel-title-item-close";
inline constexpr const wchar_t* kCloseImage = L"tessel-ui-multiwnd-extend-panel-title-item-close-img";
inline constexpr const wchar_t* kRightShadow = L"tessel-ui-multiwnd-extend-panel-title-item-right-shadow";
inline constexpr const wchar_t* kRightSeparator = L"tessel-ui-multiwnd-extend-panel-title-item-right-separator";
inline constexpr const wchar_t* kContent = L"tessel-ui-multiwnd-extend-panel-content";
inline constexpr const wchar_t* kResizeElement = L"multiwnd-extend-resize-custom";
inline constexpr const wchar_t* kRepeater = L"multiwnd-extend-repeater";
inline constexpr const wchar_t* kRelay = L"repeater-multiwnd-extend-resize-custom";
inline constexpr const wchar_t* kMainFrame = L"main-frame";

// State classes.
inline constexpr const wchar_t* kSelected = L"tessel-ui-multiwnd-extend-panel-title-item-select";
inline constexpr const wchar_t* kLabelActive = L"tessel-ui-multiwnd-extend-panel-title-item-label-active";
inline constexpr const wchar_t* kSeparatorActive = L"tessel-ui-multiwnd-extend-panel-title-item-right-separator-active";
inline constexpr const wchar_t* kGrow = L"tessel-ui-multiwnd-extend-panel-title-item-grow";
inline constexpr const wchar_t* kClearBorder = L"tessel-ui-multiwnd-extend-container-clear-border";
inline constexpr const wchar_t* kLabelHover = L"tessel-ui-multiwnd-extend-panel-title-item-label-hover";
inline constexpr const wchar_t* kCloseHover = L"tessel-ui-multiwnd-extend-panel-title-item-close-hover";
inline constexpr const wchar_t* kFloat = L"tessel-ui-multiwnd-extend-panel-float";
inline constexpr const wchar_t* kNotUserLayout = L"tessel-ui-multiwnd-extend-not-user-layout";
inline constexpr const wchar_t* kContainerActive = L"tessel-ui-multiwnd-extend-container-active";
inline constexpr const wchar_t* kCloseActive = L"tessel-ui-multiwnd-extend-panel-title-item-close-active";
inline constexpr const wchar_t* kTitleActive = L"tessel-ui-multiwnd-extend-panel-title-active";
inline constexpr const wchar_t* kBorderLeft = L"title-item-border-left";
inline constexpr const wchar_t* kLabelClick = L"tessel-ui-multiwnd-extend-panel-title-item-label-click";
inline constexpr const wchar_t* kCloseClick = L"tessel-ui-multiwnd-extend-panel-title-item-close-click";
inline constexpr const wchar_t* kCloseShadow = L"tessel-ui-multiwnd-extend-panel-title-item-close-shadow";
inline constexpr const wchar_t* kDragTarget = L"tessel-ui-multiwnd-extend-drag-target";
inline constexpr const wchar_t* kDragTargetAlpha = L"tessel-ui-multiwnd-extend-drag-target-alpha";
inline constexpr const wchar_t* kBorderClear = L"tessel-ui-multiwnd-extend-border-clear";
inline constexpr const wchar_t* kResponseActive = L"tessel-ui-multiwnd-extend-drag-indicator-response-active";

// Data of the windows, set by the builders and by whoever makes a window.
inline constexpr const wchar_t* kIdData = L"tessel-ui-multiwnd-extend-id";
inline constexpr const wchar_t* kNameData = L"tessel-ui-multiwnd-extend-name";
inline constexpr const wchar_t* kConfigData = L"tessel-ui-multiwnd-extend-config";
inline constexpr const wchar_t* kPreferredWidth = L"multiwnd-extend-preferred-width";
inline constexpr const wchar_t* kPreferredHeight = L"multiwnd-extend-preferred-height";
inline constexpr const wchar_t* kPreferredName = L"multiwnd-extend-preferred-name";
// Data of a close image while its close button is pressed.
inline constexpr const wchar_t* kCloseDown = L"close-btn-down";

// The attributes of the resize element that the relay turns into events.
inline constexpr const wchar_t* kChange = L"multi-wnd-change";
inline constexpr const wchar_t* kChangeEmpty = L"multi-wnd-change-empty";

// The title of a floating dialog whose window names none.
inline constexpr const wchar_t* kFloatingTitle = L"悬浮窗口";

// The selector of a class.
inline std::wstring Dot(const wchar_t* className)
{
    return L"." + std::wstring(className);
}

// New detached pieces. A container of the kind class, or without one for an empty kind.
Query MakeContainer(const wchar_t* kind);
Query MakeResizer(const wchar_t* kind);
// A panel: its title holding an empty title row, and an empty content.
Query MakePanel();
// A tab showing the name, with its close button, right shadow and right separator.
Query MakeTab(const std::wstring& name);
// The resize element that ends every title row; parsing it needs a factory that makes its tag.
Query MakeResizeElement();
// The repeater with the layout's change relay.
Query MakeRepeater();
// The pop-out menu with its one entry "弹出".
Query MakePopOutMenu();

// The parts of a panel.
Query TitleOf(const Query& panel);
Query TitleRowOf(const Query& panel);
Query ContentOf(const Query& panel);

// The change relays of every main frame's repeater in the body.
Query RelaysIn(const Query& body);

// Whether the value at key of the window's config data serialises as exactly the text.
bool ConfigSays(const Query& window, const wchar_t* key, const wchar_t* text);
// Whether the window's config data names "showTitle" as the literal false.
bool HidesTitle(const Query& window);

// The clear-border pass over a body: every container gets the clear-border class, and the nearest
// container of each panel loses it again, so that only containers framing a panel draw a border.
void ClearBordersIn(Query body);

// The top containers of the main frame around the first node of the set, crossing shadow roots.
Query TopContainersAround(const Query& set);

// A control's main frame: the target's outermost main-frame ancestor, or the target itself when it is
// a main frame.
Query MainFrameOf(const Query& target);

// The tab strip's listeners, which need nothing but the event: the label hover of a tab in a row of
// two or more and its end, the close image's hover and its end, and the relayout of every title row of
// the outermost main frame around the listening element, which shows every tab.
void MarkTabHover(ObjectLocalPtr<dom::Event> event);
void ClearTabHover(ObjectLocalPtr<dom::Event> event);
void MarkCloseHover(ObjectLocalPtr<dom::Event> event);
void ClearCloseHover(ObjectLocalPtr<dom::Event> event);
void RelayoutMainFrameRows(ObjectLocalPtr<dom::Event> event);
// Binds the hovers on tabs and on close buttons.
void BindTabHover(Query tabs);
void BindCloseHover(Query closes);
// Lays out the rows' tabs again and shows every tab.
void RelayoutRows(Query rows);

}  // namespace extend

}  // namespace norvane::tessel::ui::detail
