#pragma once

#include "tesselcore/ui/detail/TableNames.h"
#include "tesselcore/ui/detail/TableState.h"

namespace norvane::tessel::ui::detail {

// The table's column setup at build time: the widths that the header cells' data items give, set as
// flex-basis on the header cells and the template's cells alike, and the frozen columns moved to the
// end of both, with their summed widths. A frozen count outside 1 to the number of columns - 1
// freezes nothing and is reset to 0.
void SetUpColumns(TableState& state, const TableNames& names);

}  // namespace norvane::tessel::ui::detail
