#pragma once

#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Size.h"

namespace norvane::tessel::ui::detail {

// The slots of the minimised dialogs of one main frame, kept in its data "min-list": one flag per
// slot, "1" taken or "0" free, each followed by "|". The list and the main frame's geometry when the
// list was made ("min-list-start-...") decide where a slot's 200 x 40 bar lies: in columns of 201 px
// from the frame's left, in rows of 40 px upwards from 50 px above its bottom.
class MinimisedList {
public:
    static constexpr float kBarWidth = 200;
    static constexpr float kBarHeight = 40;

    explicit MinimisedList(Query mainFrame);

    // Takes the first free slot, or a new one at the end, and gives its number; the first claim makes
    // the list and records the start geometry.
    int Claim();
    // Frees the box's slot ("is-min-index") and clears its index; nothing while the box holds no
    // integer index or the list is no text.
    void Release(Query box);
    // Where the bar of the slot lies.
    tessel::Offset Place(int slot) const;

private:
    Query mainFrame_;
};

}  // namespace norvane::tessel::ui::detail
