#include "tesselcore/ui/detail/TableColumns.h"

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/runtime/Variant.h"
#include "tesselcore/ui/detail/ElementChildren.h"

#include <algorithm>
#include <cmath>

namespace norvane::tessel::ui::detail {

namespace {

using cssom::CssPropertyName;

// Widths beyond it are no layout's: clamping keeps the truncation and the sums of widths defined.
constexpr float kLargestWidth = 16777216.0f;

// The width a column-width data item gives: any number, or text read as one; none for other values.
bool ReadWidth(const Variant& value, int& width)
{
    if (!value.IsNumber() && !value.IsString()) {
        return false;
    }
    const float number = value.GetFloat();
    width = std::isnan(number) ? 0 : static_cast<int>(std::clamp(number, -kLargestWidth, kLargestWidth));
    return true;
}

}  // namespace

void SetUpColumns(TableState& state, const TableNames& names)
{
    state.frozenWidth = 0;
    state.normalWidth = 0;
    // Taken before the frozen cells move, so that index i is column i of the markup.
    const Query cells = ElementChildren(state.header);
    const Query rowCells = ElementChildren(state.rowTemplate);
    const int count = cells.GetLength();
    for (int i = 0; i < count; ++i) {
        Query cell = cells.Eq(i);
        Query rowCell = rowCells.Eq(i);
        int width = 0;
        if (ReadWidth(cell.Data(names.columnWidth), width)) {
            cell.Css(CssPropertyName::FlexBasis, Pixels(width));
            rowCell.Css(CssPropertyName::FlexBasis, Pixels(width));
        }
        if (i < state.frozenColumnCount) {
            cell.AddClass(names.frozenHeaderCell);
            rowCell.AddClass(names.frozenRowCell);
            state.header.Append(cell);
            state.rowTemplate.Append(rowCell);
            state.frozenWidth += width - state.gridOffset;
        } else {
            state.normalWidth += width - state.gridOffset;
        }
    }
    if (state.frozenColumnCount > 0 && state.frozenColumnCount < count) {
        state.header.Css(CssPropertyName::PaddingLeft, Pixels(state.frozenWidth));
        cells.Eq(0).Css(CssPropertyName::MarginLeft,
                        Pixels(-(state.frozenWidth + state.normalWidth + state.gridOffset)));
    } else {
        state.frozenColumnCount = 0;
    }
}

}  // namespace norvane::tessel::ui::detail
