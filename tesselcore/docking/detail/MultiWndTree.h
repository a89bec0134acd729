#pragma once

#include "tesselcore/docking/detail/LayoutJson.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <memory>

namespace norvane::tessel::ui::detail::multiwnd {

// The class names of the simple multi-window layout's tree beyond the containers of LayoutNames.
inline constexpr const wchar_t* kPanel = L"tessel-ui-multiwnd-panel";
inline constexpr const wchar_t* kPanelTitle = L"tessel-ui-multiwnd-panel-title";
inline constexpr const wchar_t* kTitleRow = L"tessel-ui-multiwnd-panel-title-top";
inline constexpr const wchar_t* kTitleBar = L"tessel-ui-multiwnd-panel-title-bottom";
inline constexpr const wchar_t* kTab = L"tessel-ui-multiwnd-panel-title-item";
inline constexpr const wchar_t* kContent = L"tessel-ui-multiwnd-panel-content";
inline constexpr const wchar_t* kSelected = L"tessel-ui-multiwnd-panel-title-selected";
inline constexpr const wchar_t* kActive = L"tessel-ui-multiwnd-panel-title-active";
inline constexpr const wchar_t* kGrow = L"tessel-ui-multiwnd-panel-title-item-grow";
inline constexpr const wchar_t* kFloat = L"tessel-ui-multiwnd-panel-float";
inline constexpr const wchar_t* kResizer = L"tessel-ui-multiwnd-resizer";
inline constexpr const wchar_t* kPreferredName = L"multiwnd-extend-preferred-name";
inline constexpr const wchar_t* kClose = L"tessel-ui-multiwnd-panel-title-item-close";
inline constexpr const wchar_t* kPreferredWidth = L"multiwnd-preferred-width";
inline constexpr const wchar_t* kPreferredHeight = L"multiwnd-preferred-height";

// A detached panel: a title of an empty title row and the title bar, and an empty content.
Query MakePanel();

// The size a window asks for when it floats: both preferred values, or 0 x 0 unless both are above 0.
struct Preferred {
    float width = 0;
    float height = 0;
};

// The window's preferred size.
Preferred PreferredOf(const Query& window);

// Adds a tab and a window to the panel for each item of the node's "/items" that the factory makes; the
// first added is selected unless the panel had windows, later ones are hidden; a lone tab grows. The
// preferred size of the first window placed.
Preferred FillPanel(Query& panel, const std::shared_ptr<Json>& node, const WindowFactory& factory);

// The position of the node among its parent's element children; 0 when it is alone or not found.
int IndexInParent(const Query& node);

// Selects the tab that holds node, showing its window; a lone tab never changes.
void SelectTitleItem(const Query& node);

// Moves the tabs, in order, before or after the tab target and their windows before or after target's
// window, selects the first moved tab and focuses target's panel. A target that is a panel without
// tabs takes them and their windows as its own.
void JoinBesideTab(const Query& tabs, const Query& windows, const Query& target, bool after);

// Closes the tab that holds node and its window: a floating panel's last closes its dialog, a docked
// panel's last takes its container out of the split.
void CloseTitleItem(const Query& node);

// Takes the panel out of its place: out of its dialog when it floats, else with its container.
void RemovePanel(Query panel);

// Splits the window container of the panel target in two, the panel added on the side (4 top,
// 5 right, 6 bottom, 7 left) at half the container's size.
void SplitBeside(const Query& added, const Query& target, int side);

// A new panel holding the tab, grown, and its window.
Query PanelOf(Query tab, const Query& window);

// Shows the panel in a floating dialog inside the layout's target, sized and titled by the window.
void FloatPanel(const ObjectLocalPtr<dom::Document>& document, const Query& layoutTarget, Query panel,
                const Query& window);

}  // namespace norvane::tessel::ui::detail::multiwnd
