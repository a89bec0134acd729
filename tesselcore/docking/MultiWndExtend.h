#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/ui/AttachableControl.h"

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel::ui {

// The docking, tabbed layout in the target: nested split containers whose leaves are panels with a
// row of tabs, built from a layout JSON through a window factory and written back to one. The element
// tree is the layout's whole state; the handlers bound on it hold the control weakly, so events after
// the control is gone do nothing. Build throws "StatusError: have not attached target" on an empty
// target, the Config forms "StatusError: have not built control" before a Build, both before anything
// changes; AddWindow throws the latter too. PopWindow, AmendLayout, HideOnlyOneContainerCloseBtn and
// AmendFrameHeight do nothing before a Build.
class MultiWndExtend : public AttachableControl<MultiWndExtend> {
public:
    using WindowFactory = std::function<Query(const std::wstring& id, const std::wstring& config)>;

    MultiWndExtend();
    explicit MultiWndExtend(Query& target);
    explicit MultiWndExtend(Query&& target);
    ~MultiWndExtend() override;
    MultiWndExtend(const MultiWndExtend&) = delete;
    MultiWndExtend& operator=(const MultiWndExtend&) = delete;

    // Stores the document and the factory and replaces the target's children by the layout; the page's
    // main frame gets the layout's repeater once per document.
    MultiWndExtend& Build(ObjectLocalPtr<dom::Document>& document, const WindowFactory& factory,
                          const std::wstring& layout);
    // Replaces the target's children, floating dialogs included, by the layout, forgetting the main
    // frame's minimised dialogs, and hides the titles of lone windows whose config asks so.
    MultiWndExtend& Config(const std::wstring& layout);
    // The layout as compact JSON; "null" when the target holds none.
    std::wstring Config();
    // Pops the tab's window out into a floating dialog centred by its opening.
    void PopWindow(Query tab);
    // Re-runs the amendments of every resizer of the body's main frames, then, after the task, the tab
    // relayout.
    void AmendLayout();
    // Lays out the tabs of every title row of the main frame again.
    void AmendTab();
    // Hides every close button when the main frame's docked layout holds one window, else shows them
    // after the task.
    void HideOnlyOneContainerCloseBtn();
    // Removes the inline height of the body's main frames' top containers.
    void AmendFrameHeight();
    // The windows of the list's "/items" in a new floating panel in a dockable dialog inside the target,
    // sized by "/width" and "/height", else by the first window's preferred size, else by half the body,
    // and resizable unless the first item's config says "userResizable" false.
    MultiWndExtend& AddWindow(std::wstring json);
    // With a place, the windows join the place's panel after its last tab and no dialog opens.
    MultiWndExtend& AddWindow(std::wstring json, Query place);
    // Detaches the layout's top containers; floating dialogs and the repeater stay.
    MultiWndExtend& Empty();
    bool IsEmpty();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::ui
