#pragma once

#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Json.h"

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel::ui::detail {

// The class and data names by which one of the two multi-window controls marks its tree.
struct LayoutNames {
    const wchar_t* container;
    const wchar_t* horizontal;
    const wchar_t* vertical;
    const wchar_t* window;
    const wchar_t* resizer;
    const wchar_t* resizerHorizontal;
    const wchar_t* resizerVertical;
    const wchar_t* panel;
    const wchar_t* content;
    const wchar_t* idData;
    const wchar_t* nameData;
    const wchar_t* configData;
};

extern const LayoutNames kMultiWndNames;
extern const LayoutNames kExtendNames;

using WindowFactory = std::function<Query(const std::wstring& id, const std::wstring& config)>;

// One window item of a layout or of a window list.
struct WindowItem {
    std::wstring id;
    std::wstring name;
    // The compact text of "/config", empty without one.
    std::wstring config;
};
WindowItem ReadWindowItem(const std::shared_ptr<Json>& item);

// The factory's window for the item with the item's data set on every element; empty when the factory
// is empty or makes none, so that the item gets no tab.
Query MakeWindow(const LayoutNames& names, const WindowFactory& factory, const WindowItem& item);

// The layout JSON into containers: the node kinds, their sizes, resizers between siblings. What goes
// into a window container and what follows each level belong to the control.
class LayoutReader {
public:
    struct Hooks {
        // Fills a window container, already in its parent, from its node.
        std::function<void(Query& container, const std::shared_ptr<Json>& node)> fillWindow;
        // Runs after each node that had "/items", whether or not it built anything.
        std::function<void()> afterNode;
    };

    LayoutReader(const LayoutNames& names, Hooks hooks);

    // Builds the node and everything below it into parent.
    void Build(Query& parent, const std::shared_ptr<Json>& node) const;

private:
    const LayoutNames& names_;
    Hooks hooks_;
};

// The layout written back: the first container child of target as the root, "null" without one.
std::wstring WriteLayout(const LayoutNames& names, const Query& target);

// Takes the container out of its split with one resizer beside it. A split left with one container
// dissolves into it, taking its children and kind; one left with none only loses its split kind.
void RemoveContainer(const LayoutNames& names, Query container);

// The container children of the target; Empty detaches them.
Query TopContainers(const LayoutNames& names, const Query& target);

}  // namespace norvane::tessel::ui::detail
