#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/ui/AttachableControl.h"

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel::ui {

// The split-and-tab layout in the target: nested horizontal and vertical containers with resizers
// between their parts, whose leaves are panels with a row of tabs over the windows that a factory
// makes; built from a layout JSON and written back to one, with windows added in floating dialogs or
// to a panel. Build throws "StatusError: have not attached target" on an empty target; Config and
// AddWindow throw "StatusError: have not built control" before a Build, before anything changes.
class MultiWnd : public AttachableControl<MultiWnd> {
public:
    using WindowFactory = std::function<Query(const std::wstring& id, const std::wstring& config)>;

    MultiWnd();
    explicit MultiWnd(Query& target);
    explicit MultiWnd(Query&& target);
    ~MultiWnd() override;
    MultiWnd(const MultiWnd&) = delete;
    MultiWnd& operator=(const MultiWnd&) = delete;

    // Stores the document and the factory and replaces the target's children by the layout.
    MultiWnd& Build(ObjectLocalPtr<dom::Document>& document, const WindowFactory& factory, const std::wstring& layout);
    // Replaces every child of the target, floating dialogs included, by the layout.
    MultiWnd& Config(const std::wstring& layout);
    // The layout as compact JSON; "null" when the target holds none.
    std::wstring Config();
    // The windows of the list's "/items" in a new floating dialog of "/width" x "/height", else of the
    // first window's preferred size, else of half the body.
    MultiWnd& AddWindow(std::wstring json);
    // The windows as further tabs after the last tab of the panel; an empty panel floats them as above.
    MultiWnd& AddWindow(std::wstring json, Query panel);
    // Detaches the layout's top containers; floating dialogs stay.
    MultiWnd& Empty();
    // Whether the target holds no top container; floating dialogs do not count.
    bool IsEmpty();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::ui
