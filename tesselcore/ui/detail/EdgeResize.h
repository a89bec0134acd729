#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <functional>
#include <string>

namespace norvane::tessel::ui::detail {

// The class names of a box that resizes by its edges, all made from the box class P: P-resizable
// while resizing is allowed, and the hover classes P-resizer-vertical, -horizontal, -se and -ne.
struct EdgeNames {
    std::wstring box;
    std::wstring resizable;
    std::wstring vertical;
    std::wstring horizontal;
    std::wstring se;
    std::wstring ne;

    static EdgeNames Of(const std::wstring& boxClass);
    // The four hover classes, blank-separated.
    std::wstring HoverClasses() const { return vertical + L" " + horizontal + L" " + se + L" " + ne; }
};

// What a kind of box changes in the resize: the zones' depth, a state in which the box shows no
// hover and starts no resize, what every move does first, what the release does, and whether the
// press goes no further than the box.
struct EdgeRules {
    float band = 4;
    std::function<bool(const Query& box)> asleep;
    std::function<void(Query& box)> onMove;
    std::function<void(Query& box)> onRelease;
    bool stopPress = false;
};

// Resizes a floating box by the band of its own area along its edges: the pointer over a 4 px edge
// zone of a resizable box gives it that zone's hover class and remembers the zone ("resizable-type");
// a press on the box's own area then resizes it by the zone last hovered until the release, the top
// and left edges by the pointer's travel down to 96 x 50 with the opposite edge fixed, the bottom and
// right ones to the pointer, no further than the body. Taking the resizable class away freezes the box.
class EdgeResize {
public:
    // Binds on every element of the box class in the selection, the nested ones of a box's content
    // included, which every lookup finds and treats as the box.
    static void Bind(const ObjectLocalPtr<dom::Document>& document, const Query& boxes, const EdgeNames& names,
                     const EdgeRules& rules = EdgeRules());

private:
    // What a resize takes at its press.
    struct Press {
        float x0, y0, w0, h0;
        float px0, py0;
        float bodyWidth, bodyHeight;
    };

    static void Hover(const Query& boxes, const EdgeNames& names, const EdgeRules& rules,
                      const ObjectLocalPtr<dom::Event>& event);
    static void Start(const ObjectLocalPtr<dom::Document>& document, const Query& boxes, const EdgeNames& names,
                      const EdgeRules& rules, const ObjectLocalPtr<dom::Event>& event);
    static void Step(const Query& boxes, const EdgeNames& names, const EdgeRules& rules, const Press& press,
                     const ObjectLocalPtr<dom::MouseEvent>& event);
};

}  // namespace norvane::tessel::ui::detail
