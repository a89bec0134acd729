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
// changes.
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
    // Detaches the layout's top containers; floating dialogs and the repeater stay.
    MultiWndExtend& Empty();
    bool IsEmpty();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::ui
