#pragma once

#include "tesselcore/ui/Table.h"
#include "tesselcore/ui/detail/TableState.h"

namespace norvane::tessel::ui {

// The table's private state, which its operations in several files share.
struct Table::Impl : detail::TableState {
    using TableState::TableState;
};

}  // namespace norvane::tessel::ui
