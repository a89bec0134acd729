#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

namespace norvane::tessel::ui::detail {

// The drag of a resizer between two parts of a split: one part, the fixed side, follows the pointer
// within the room the nested parts on both sides need, the other takes the rest; the release turns
// the layout into fixed sizes again. Every move and the release tell the layout's change relay.
class ResizerDrag {
public:
    // Which part keeps a fixed size and along which axis, from the split's direction and whether the
    // next part has a length basis: 0 vertical, previous fixed; 1 horizontal, next fixed; 2 vertical,
    // next fixed; 3 horizontal, previous fixed. Column-reverse counts as horizontal.
    static int ModeOf(int direction, bool nextHasLengthBasis);

    // Prepares the two parts beside the pressed resizer and starts the drag.
    static void Start(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& press);

private:
    ResizerDrag(const ObjectLocalPtr<dom::Document>& document, const ObjectLocalPtr<dom::Event>& press);

    void OnDrag(const ObjectLocalPtr<dom::MouseEvent>& event) const;
    bool Vertical() const { return mode_ == 0 || mode_ == 2; }
    bool PreviousFixed() const { return mode_ == 0 || mode_ == 3; }
    float SizeOf(const Query& element) const;
    int CountOf(const Query& element) const;

    ObjectLocalWeakPtr<dom::Document> document_;
    Query resizer_;
    int mode_ = 0;
    float startX_ = 0;
    float startY_ = 0;
    float startSize_ = 0;
    float parentWidth_ = 0;
    float parentHeight_ = 0;
};

}  // namespace norvane::tessel::ui::detail
