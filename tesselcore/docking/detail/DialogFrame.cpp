/*
 * Builds the dialog frames and the drag indicators from fixed markup strings, and finds the parts
 * of a dialog again from a node inside it. The class names in the markup have to match the
 * selectors in the header, since a renamed class would leave the lookups with empty results.
 * DialogParts climbs to the dialog's box and searches down from there, while OutermostMainFrame
 * climbs on to the main frame that encloses the dialog.
 */
#include "tesselcore/docking/detail/DialogFrame.h"

#include <string>

namespace norvane::tessel::ui::detail {

namespace {

// The templates hold no blanks between tags, so that the frame has element children only.
constexpr const wchar_t* kDialogFrameTemplate =
    L"<div class=\"tessel-ui-dialog-extend-frame\">"
    L"<div class=\"tessel-ui-dialog-extend\" tabindex=\"-1\">"
    L"<div class=\"tessel-ui-dialog-extend-border\" tabindex=\"-1\">"
    L"<div class=\"tessel-ui-dialog-extend-title\">"
    L"<div class=\"tessel-ui-dialog-extend-title-label\"></div>"
    L"<div class=\"tessel-ui-dialog-extend-title-right-buttons\">"
    L"<div class = \"tessel-ui-dialog-extend-title-button\">"
    L"<div class = \"tessel-ui-dialog-extend-title-button-img min-btn\">&#xe6ab;</div>"
    L"</div>"
    L"<div class = \"tessel-ui-dialog-extend-title-button\">"
    L"<div class = \"tessel-ui-dialog-extend-title-button-img max-btn\">&#xe72d;</div>"
    L"</div>"
    L"<div class = \"tessel-ui-dialog-extend-title-button\">"
    L"<div class = \"tessel-ui-dialog-extend-title-button-img close-btn\">&#xe6a6;</div>"
    L"</div>"
    L"</div>"
    L"</div>"
    L"<div class=\"tessel-ui-dialog-extend-content\"></div>"
    L"<div class=\"tessel-ui-dialog-extend-subtitle\"></div>"
    L"</div>"
    L"</div>"
    L"</div>";

// Unlike the newer frame, this one has a single title button that holds its glyph directly, with
// no image element inside, so a lookup of kButtonImageSelector finds nothing here.
constexpr const wchar_t* kOldDialogFrameTemplate =
    L"<div class=\"wispui-DialogExtend-frame\">"
    L"<div class=\"wispui-DialogExtend\" tabindex=\"-1\">"
    L"<div class=\"wispui-DialogExtend-title\">"
    L"<div class=\"wispui-DialogExtend-title-label\"></div>"
    L"<div class = \"wispui-DialogExtend-title-button\">&#xe036;</div>"
    L"</div>"
    L"<div class=\"wispui-DialogExtend-content\"></div>"
    L"<div class=\"wispui-DialogExtend-subtitle\"></div>"
    L"</div>"
    L"</div>";

// The tabs area stands beside the interior, not in it. Inside the interior the left and right
// areas flank a middle column that holds top, centre and bottom.
constexpr const wchar_t* kIndicatorFrameTemplate =
    L"<div class=\"tessel-ui-multiwnd-extend-drag-indicator-frame\">"
    L"<div class=\"tessel-ui-multiwnd-extend-drag-indicator-window-response-tabs\"></div>"
    L"<div class=\"tessel-ui-multiwnd-extend-drag-indicator-window-content-interior\">"
    L"<div class=\"tessel-ui-multiwnd-extend-drag-indicator-window-content-interior-response-left\"></div>"
    L"<div class=\"tessel-ui-multiwnd-extend-drag-indicator-window-content-interior-middle\">"
    L"<div class=\"tessel-ui-multiwnd-extend-drag-indicator-window-content-interior-response-top\"></div>"
    L"<div class=\"tessel-ui-multiwnd-extend-drag-indicator-window-content-interior-response-centre\"></div>"
    L"<div class=\"tessel-ui-multiwnd-extend-drag-indicator-window-content-interior-response-bottom\"></div>"
    L"</div>"
    L"<div class=\"tessel-ui-multiwnd-extend-drag-indicator-window-content-interior-response-right\"></div>"
    L"</div>"
    L"</div>";

}  // namespace

Query MakeDialogFrame()
{
    return Query(std::wstring(kDialogFrameTemplate));
}

Query MakeOldDialogFrame()
{
    return Query(std::wstring(kOldDialogFrameTemplate));
}

Query MakeIndicatorFrame()
{
    return Query(std::wstring(kIndicatorFrameTemplate));
}

Query MakeIndicator(const wchar_t* className)
{
    // The class name is pasted into the markup as it is, so it must not be null or contain a
    // double quote. Several classes parted by blanks work too.
    return Query(L"<div class=\"" + std::wstring(className) + L"\"></div>");
}

// The box is initialised first because the other three searches start from it. Members are
// initialised in the order of their declaration in the struct, so box has to stay its first
// member.
DialogParts::DialogParts(const Query& inside)
    : box(inside.Closest(kBoxSelector)),
      title(box.Find(kTitleSelector)),
      rightButtons(box.Find(kRightButtonsSelector)),
      content(box.Find(kContentSelector))
{
}

Query OutermostMainFrame(const Query& node)
{
    // Parents lists ancestors from the nearest outwards, so index -1, the last one, is the
    // farthest. The node itself is not among its parents.
    return node.Parents(kMainFrameSelector).Eq(-1);
}

}  // namespace norvane::tessel::ui::detail
