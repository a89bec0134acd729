#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <string>

namespace norvane::tessel::test {

// The sliding notice box of the program's pages: a box appended to the body that slides in at the lower
// right in ten 20 ms ticks, holds 5000 ms (hovering holds it longer), fades out in ten ticks and removes
// itself; the newest box is the lowest of a stack of at most five. Its close glyph removes it, and its
// check box broadcasts whether the user still wants hints. It has no object: every step finds its state
// in the box's data values, and its timers, named by the box's uuid, run on the document's window.
// Window thread only.
class RealTimeHint {
public:
    // Shows a box of the type: 1 info, 2 warning, 3 error, 4 success; 0 shows nothing, and any other
    // type keeps the template's icon and adds no type class. Without a window the box stays at its
    // starting place beyond the body's right edge.
    static void Show(const ObjectLocalPtr<dom::Document>& document, const std::wstring& title, const std::wstring& text,
                     int type);

private:
    // What a re-stack needs, fixed at the Show that made a box.
    struct HintStack {
        float baseY;
        float gap;
        Query body;
        std::wstring positionClass;
    };

    static void LayoutBoxes(const HintStack& stack);
    static void SlideInTick(const ObjectLocalPtr<dom::Document>& document, Query& box);
    static void StartFadeOut(const ObjectLocalPtr<dom::Document>& document, Query& box);
    static void FadeOutTick(const ObjectLocalPtr<dom::Document>& document, Query& box);

    static void OnCloseClick(const ObjectLocalPtr<dom::Document>& document, Query& box, const HintStack& stack);
    static void OnCheckboxClick(ObjectLocalPtr<dom::Event> event);
    static void OnMouseEnter(const ObjectLocalPtr<dom::Document>& document, ObjectLocalPtr<dom::Event> event);
    static void OnMouseLeave(const ObjectLocalPtr<dom::Document>& document, ObjectLocalPtr<dom::Event> event);

    // Places the box at progress t of its slide, with top as the top of its place in the stack.
    static void Place(Query& box, float t, float top);
};

}  // namespace norvane::tessel::test
