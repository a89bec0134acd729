#pragma once

#include "tesselcore/runtime/Script.h"
#include "tesselcore/ui/Table.h"

#include <optional>

namespace norvane::tools::gallery {

// The gallery's table page: 100 quotes in a 400 x 200 table with a frozen code column, rows coloured
// by parity and selection in the row callback, row 11 selected and the view scrolled to 400, which
// shows rows 10 to 14; the status line names the selected quote. The script owns the table, so that
// it lives as long as the page.
class TableScript : public tessel::Script {
protected:
    void OnLoad() override;
    void OnUnload() override;

private:
    std::optional<tessel::ui::Table> table_;
};

}  // namespace norvane::tools::gallery
