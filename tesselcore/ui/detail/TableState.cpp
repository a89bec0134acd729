/*
 * Shows a long list through a small pool of row elements that is moved and refilled as the target
 * scrolls. Refresh sizes the content, corrects the scroll position, then sizes and places the pool
 * and at last has the page fill it, while the invalidating methods only run the row callback again
 * on the pool as it stands. Scroll setters and page callbacks can destroy the table or call back
 * into it, so IsAlive is checked before the target is touched again.
 */
#include "tesselcore/ui/detail/TableState.h"

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/ui/detail/ElementChildren.h"
#include "tesselcore/ui/detail/TableNames.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace norvane::tessel::ui::detail {

namespace {

using cssom::CssPropertyName;

// Clears the flag when the refresh ends, also by a page callback's exception, which would otherwise
// stop the table for good.
class RefreshScope {
public:
    explicit RefreshScope(bool& refreshing) : refreshing_(refreshing) { refreshing_ = true; }
    ~RefreshScope() { refreshing_ = false; }
    RefreshScope(const RefreshScope&) = delete;
    RefreshScope& operator=(const RefreshScope&) = delete;

private:
    bool& refreshing_;
};

}  // namespace

dom::EventListener TableState::WhileAlive(const std::weak_ptr<TableState>& state, Handler handler)
{
    // The state can outlive its table while another handler still holds it, so a successful lock
    // is not enough and the owner is checked too.
    return [state, handler = std::move(handler)](ObjectLocalPtr<dom::Event> event) {
        // Held while the handler runs: a page callback that destroys the table leaves the state to it.
        if (const std::shared_ptr<TableState> alive = state.lock(); alive && alive->IsAlive()) {
            handler(*alive, event);
        }
    };
}

int TableState::WholeRows(float length, float (*round)(float)) const
{
    // Rounded before the cast, which alone would cut towards zero: 70 / 30 gives 2 with floor and
    // 3 with ceil, and -0.5 floors to -1.
    return rowHeight > 0 ? static_cast<int>(round(length / static_cast<float>(rowHeight))) : 0;
}

int TableState::FirstRow() const
{
    return std::max(0, WholeRows(Target().ScrollTop(), std::floor));
}

int TableState::VisibleRowCount() const
{
    // Needs its own test, since WholeRows would give 0 here and the added row would make it 1.
    if (rowHeight <= 0) {
        return 0;
    }
    return std::max(0, WholeRows(Target().ContentHeight() - static_cast<float>(headerHeight), std::ceil) + 1);
}

int TableState::RowLimit() const
{
    if (!fitRowsToHeight) {
        return rowCount;
    }
    const float visibleHeight = std::min(bodyHeight, Target().ContentHeight());
    return std::max(0, WholeRows(visibleHeight - static_cast<float>(headerHeight), std::floor));
}

void TableState::Refresh()
{
    if (rowHeight <= 0 || refreshing) {
        return;
    }
    const RefreshScope scope(refreshing);
    Query& target = Target();
    const float visibleWidth = target.ContentWidth();
    const float visibleHeight = std::min(bodyHeight, target.ContentHeight());
    const int n = rowCount;
    const float headerWidth = header.Width();
    // In 64 bits: the product outgrows an int long before the float loses the rows.
    const float total = static_cast<float>(static_cast<long long>(n) * rowHeight + headerHeight);
    content.Height(total);

    float st = target.ScrollTop();
    float sl = target.ScrollLeft();
    // The scroll setters dispatch the target's scroll event at once, and the page's listeners with it.
    if (sl != 0 && visibleWidth > headerWidth - sl) {
        // With a header 800 wide, a view of 500 and an offset of 400, only 400 are left to show,
        // so the offset goes back to 300.
        sl = std::max(0.0f, headerWidth - visibleWidth);
        target.ScrollLeft(sl);
        if (!IsAlive()) {
            return;
        }
    }
    if (st != 0 && visibleHeight > total - st) {
        st = std::max(0.0f, total - visibleHeight);
        target.ScrollTop(st);
        if (!IsAlive()) {
            return;
        }
    }

    const float q = (visibleHeight - static_cast<float>(headerHeight)) / static_cast<float>(rowHeight);
    // Outside fit mode a partly scrolled first row uncovers one more at the bottom: 300 pixels of
    // 30-pixel rows need 11 rows, not 10, once scrolled by 10.
    const int wanted = fitRowsToHeight ? std::min(std::max(static_cast<int>(std::floor(q)), 0), n)
                                       : std::min(std::max(static_cast<int>(std::ceil(q)) + 1, 0), n);
    ResizePool(wanted);
    PlaceRows(st, wanted);
    if (frozenColumnCount > 0) {
        PlaceFrozenColumns(sl);
    }
    if (updateRow) {
        FillRows(st, n);
    }
}

void TableState::ResizePool(int wanted)
{
    while (static_cast<int>(rows.size()) < wanted) {
        Query row = rowTemplate.Clone(true, true, true);
        header.Before(row);
        rows.push_back(std::move(row));
    }
    while (static_cast<int>(rows.size()) > wanted) {
        rows.back().Remove();
        rows.pop_back();
    }
}

void TableState::PlaceRows(float scrollTop, int wanted)
{
    const int s = static_cast<int>(scrollTop);
    const int r = s % rowHeight;
    if (rows.empty()) {
        header.Css(CssPropertyName::MarginTop, Pixels(s));
        return;
    }
    // The rows stand before the header in the flow. With a scroll of 70, rows of 30, a header of
    // 40, five rows and no grid offset, r is 10: the rows run from 100 to 250, and the header's
    // margin of -180 brings it back to 70, the top of the view.
    rows.front().Css(CssPropertyName::MarginTop, Pixels(s - gridOffset - r + headerHeight));
    header.Css(CssPropertyName::MarginTop, Pixels(r - wanted * rowHeight - headerHeight));
}

void TableState::FillRows(float scrollTop, int n)
{
    const std::shared_ptr<const RowUpdater> fill = updateRow;
    int i = std::max(0, static_cast<int>(std::floor(scrollTop / static_cast<float>(rowHeight))));
    // By index: the callback may refresh or rebuild the table, which changes the pool.
    for (std::size_t k = 0; k < rows.size() && IsAlive(); ++k, ++i) {
        if (i < n) {
            // A copy, since the callback may change the vector under a reference.
            Query row = rows[k];
            row.Data(kRowIndexItem, Variant(i));
            (*fill)(i, row);
        }
    }
}

void TableState::InvalidateRow(int row)
{
    if (!updateRow || rowHeight <= 0) {
        return;
    }
    const int first = WholeRows(Target().ScrollTop(), std::floor);
    // At a scroll of 70 with rows of 30 the pool starts at data row 2, so row 4 is its third
    // element.
    if (row >= first && row - first < static_cast<int>(rows.size())) {
        const std::shared_ptr<const RowUpdater> fill = updateRow;
        Query element = rows[static_cast<std::size_t>(row - first)];
        (*fill)(row, element);
    }
}

void TableState::Invalidate()
{
    if (!updateRow || rowHeight <= 0) {
        return;
    }
    const int first = WholeRows(Target().ScrollTop(), std::floor);
    const std::shared_ptr<const RowUpdater> fill = updateRow;
    for (std::size_t k = 0; k < rows.size() && IsAlive(); ++k) {
        Query element = rows[k];
        (*fill)(first + static_cast<int>(k), element);
    }
}

void TableState::PlaceFrozenColumns(float scrollLeft)
{
    // With 100 frozen, 500 normal, no grid offset and a scroll of 40, the first frozen cell would
    // stand at 600; the margin of -560 puts it at 40 and the cells after it follow.
    const float margin = scrollLeft - static_cast<float>(frozenWidth + normalWidth + gridOffset);
    const int firstFrozen = ElementChildren(header).GetLength() - frozenColumnCount;
    const auto place = [&](Query row) {
        row.Css(CssPropertyName::PaddingLeft, Pixels(frozenWidth));
        ElementChildren(row).Eq(firstFrozen).Css(CssPropertyName::MarginLeft, Pixels(margin));
    };
    place(header);
    for (const Query& row : rows) {
        place(row);
    }
    place(rowTemplate);
}

void TableState::SetSelectedRowIndex(int row)
{
    // A negative index passes, so -1 clears the selection.
    if (row >= RowLimit()) {
        return;
    }
    if (Target() && row != selectedRow) {
        const int old = selectedRow;
        // Set before the repaints, so that row callbacks which read the selection find the new
        // one.
        selectedRow = row;
        InvalidateRow(old);
        if (!IsAlive()) {
            return;
        }
        InvalidateRow(row);
        if (!IsAlive()) {
            return;
        }
    }
    if (const std::shared_ptr<const Notifier> notify = selectedRowChanged) {
        (*notify)();
    }
}

}  // namespace norvane::tessel::ui::detail
