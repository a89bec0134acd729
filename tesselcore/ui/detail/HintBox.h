#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/ui/HintKinds.h"

#include <string>

namespace norvane::tessel::ui::detail {

// One hint: a frame appended to the body that slides in at its position in ten 20 ms ticks, rests
// 3000 ms, fades out in ten 20 ms ticks and detaches itself; a click detaches it at once. The hints of
// one position stack, the newest at the rest position and at most five of them. The animation state
// lives in the frame's data items and its timers, named by the frame's uuid, run on the document's
// window; without a window the hint stays at its start.
class HintBox {
public:
    static void Show(const ObjectLocalPtr<dom::Document>& document, const std::wstring& title, const std::wstring& text,
                     HintType type, HintPosition position);

private:
    // What a restack of one position needs, fixed when a hint is shown.
    struct Stack {
        HintPosition position;
        float baseY;
        float gap;
        Query body;
        std::wstring positionClass;
    };

    static void Restack(const Stack& stack);
    static void SlideIn(const ObjectLocalPtr<dom::Document>& document, Query& frame);
    static void AutoClose(const ObjectLocalPtr<dom::Document>& document, Query frame);
    static void FadeOut(const ObjectLocalPtr<dom::Document>& document, Query& frame);
    // Places the frame at progress p of its phase, with y as its rest top.
    static void Place(Query& frame, float p, float y);
};

}  // namespace norvane::tessel::ui::detail
