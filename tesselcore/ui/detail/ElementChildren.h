#pragma once

#include "tesselcore/dom/Query.h"

namespace norvane::tessel::ui::detail {

// The element children of the selection's nodes, in order: Query::Children gives text nodes too.
Query ElementChildren(const Query& nodes);

}  // namespace norvane::tessel::ui::detail
