#pragma once

#include "tesselcore/dom/Query.h"

#include <array>

namespace norvane::tessel::ui::detail {

// Classes and selectors of the docking dialog's frame, by which its operations and its handlers find
// what they touch: the handlers keep nothing but the DOM.
inline constexpr const wchar_t* kFrameSelector = L".tessel-ui-dialog-extend-frame";
inline constexpr const wchar_t* kBoxSelector = L".tessel-ui-dialog-extend";
inline constexpr const wchar_t* kTitleSelector = L".tessel-ui-dialog-extend-title";
inline constexpr const wchar_t* kTitleLabelSelector = L".tessel-ui-dialog-extend-title-label";
inline constexpr const wchar_t* kRightButtonsSelector = L".tessel-ui-dialog-extend-title-right-buttons";
inline constexpr const wchar_t* kTitleButtonSelector = L".tessel-ui-dialog-extend-title-button";
inline constexpr const wchar_t* kButtonImageSelector = L".tessel-ui-dialog-extend-title-button-img";
inline constexpr const wchar_t* kMinButtonSelector = L".min-btn";
inline constexpr const wchar_t* kMaxButtonSelector = L".max-btn";
inline constexpr const wchar_t* kCloseButtonSelector = L".close-btn";
inline constexpr const wchar_t* kContentSelector = L".tessel-ui-dialog-extend-content";
inline constexpr const wchar_t* kSubtitleSelector = L".tessel-ui-dialog-extend-subtitle";
inline constexpr const wchar_t* kMainFrameSelector = L".main-frame";

inline constexpr const wchar_t* kModalClass = L"tessel-ui-dialog-extend-frame-modal";
inline constexpr const wchar_t* kModalSelector = L".tessel-ui-dialog-extend-frame-modal";
inline constexpr const wchar_t* kResizableClass = L"tessel-ui-dialog-extend-resizable";
inline constexpr const wchar_t* kButtonPressedClass = L"tessel-ui-dialog-extend-title-button-img-click";
inline constexpr const wchar_t* kMinimisedClass = L"tessel-ui-dialog-extend-min-status";
// The minimised look of the title and of its right buttons.
inline constexpr const wchar_t* kTitleMinimisedClasses =
    L"tessel-ui-dialog-extend-title-min tessel-ui-dialog-extend-title-select-min";
inline constexpr const wchar_t* kRightButtonsMinimisedClasses =
    L"tessel-ui-dialog-extend-title-right-buttons-min tessel-ui-dialog-extend-title-right-buttons-select-min";

// The older frame of Build2.
inline constexpr const wchar_t* kOldFrameSelector = L".wispui-DialogExtend-frame";
inline constexpr const wchar_t* kOldFrameModalClass = L"wispui-DialogExtend-frame-modal";
inline constexpr const wchar_t* kOldBoxSelector = L".wispui-DialogExtend";
inline constexpr const wchar_t* kOldTitleSelector = L".wispui-DialogExtend-title";
inline constexpr const wchar_t* kOldCloseButtonSelector = L".wispui-DialogExtend-title-button";
inline constexpr const wchar_t* kOldContentSelector = L".wispui-DialogExtend-content";

// The glyphs of the title buttons, characters of the icon font.
inline constexpr const wchar_t* kMinimiseGlyph = L"\uE6AB";
inline constexpr const wchar_t* kRestoreGlyph = L"\uE676";
inline constexpr const wchar_t* kMaximiseGlyph = L"\uE72D";

// Element data of the frame, its buttons and the main frame.
inline constexpr const wchar_t* kIsMin = L"is-min";
inline constexpr const wchar_t* kIsMax = L"is-max";
inline constexpr const wchar_t* kIsMinIndex = L"is-min-index";
inline constexpr const wchar_t* kCurX = L"cur-x";
inline constexpr const wchar_t* kCurY = L"cur-y";
inline constexpr const wchar_t* kCurWidth = L"cur-width";
inline constexpr const wchar_t* kCurHeight = L"cur-height";
inline constexpr const wchar_t* kUuid = L"uuid";
inline constexpr const wchar_t* kMouseX = L"mouse-x";
inline constexpr const wchar_t* kMouseY = L"mouse-y";
inline constexpr const wchar_t* kPopupX = L"popup-x";
inline constexpr const wchar_t* kPopupY = L"popup-y";

inline constexpr int kIndicatorCount = 9;
// The classes of the single drag indicators, in the order external top, external bottom, external
// left, external right, middle, top, bottom, left, right.
inline constexpr std::array<const wchar_t*, kIndicatorCount> kIndicatorClasses = {
    L"tessel-ui-multiwnd-extend-drag-indicator-external-top",
    L"tessel-ui-multiwnd-extend-drag-indicator-external-bottom",
    L"tessel-ui-multiwnd-extend-drag-indicator-external-left",
    L"tessel-ui-multiwnd-extend-drag-indicator-external-right",
    L"tessel-ui-multiwnd-extend-drag-indicator-middle",
    L"tessel-ui-multiwnd-extend-drag-indicator-top",
    L"tessel-ui-multiwnd-extend-drag-indicator-bottom",
    L"tessel-ui-multiwnd-extend-drag-indicator-left",
    L"tessel-ui-multiwnd-extend-drag-indicator-right",
};
inline constexpr const wchar_t* kIndicatorFrameSelector = L".tessel-ui-multiwnd-extend-drag-indicator-frame";

// New, detached elements made from the templates.
Query MakeDialogFrame();
Query MakeOldDialogFrame();
Query MakeIndicatorFrame();
// One empty element of the class.
Query MakeIndicator(const wchar_t* className);

// The parts of the dialog around a node of its frame.
struct DialogParts {
    explicit DialogParts(const Query& inside);

    Query box;
    Query title;
    Query rightButtons;
    Query content;
};

// The farthest ".main-frame" around the node, whose list of minimised dialogs every dialog under it
// shares; empty when there is none.
Query OutermostMainFrame(const Query& node);

}  // namespace norvane::tessel::ui::detail
