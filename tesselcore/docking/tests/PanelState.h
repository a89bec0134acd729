#pragma once

#include "tesselcore/dom/Query.h"
#include "tesselcore/ui/detail/ElementChildren.h"

#include <string>

namespace norvane::tessel::test {

// What a docking panel shows: its tab labels in order, each followed by '*' when the tab is marked
// selected, and the ids of the windows of its content that are not hidden.
struct PanelState {
    std::wstring tabs;
    std::wstring shown;
};

// Window thread only.
inline PanelState PanelStateOf(const Query& panel)
{
    PanelState state;
    for (const Query::NodeHandle& node : panel.Find(L".tessel-ui-multiwnd-extend-panel-title-item").Get()) {
        const Query tab(node);
        state.tabs += tab.Find(L".tessel-ui-multiwnd-extend-panel-title-item-label").Text();
        if (tab.HasClass(L"tessel-ui-multiwnd-extend-panel-title-item-select")) {
            state.tabs += L"*";
        }
    }
    for (const Query::NodeHandle& node :
         ui::detail::ElementChildren(panel.Find(L".tessel-ui-multiwnd-extend-panel-content")).Get()) {
        if (!Query(node).IsDisplayNone()) {
            state.shown += Query(node).Attr(L"id");
        }
    }
    return state;
}

}  // namespace norvane::tessel::test
