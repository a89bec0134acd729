#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

namespace norvane::tessel::ui::detail::multiwnd {

// The drag of a resizer of the simple multi-window layout: the neighbour that has a length basis (the
// next one when it has, else the previous one) follows the pointer between 38 px and the split's size
// less the resizer and 38.
class SplitResize {
public:
    static void Start(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& press);

    // The sized neighbour's size for a wanted one in a split of that room along the axis.
    static float Clamp(float wanted, float splitSize, float resizerSize);

private:
    explicit SplitResize(const ObjectLocalPtr<dom::Event>& press);
    void OnDrag(const ObjectLocalPtr<dom::MouseEvent>& event) const;

    Query resizer_;
    bool vertical_ = false;
    bool nextSized_ = false;
    float startX_ = 0;
    float startY_ = 0;
    float start_ = 0;
};

}  // namespace norvane::tessel::ui::detail::multiwnd
