// The table's selection and its scrolling operations; every scroll position set here is clamped by the
// target, whose scroll event moves the pool at once.

#include "tesselcore/ui/Table.h"
#include "tesselcore/ui/detail/TableImpl.h"
#include "tesselcore/ui/detail/TableState.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace norvane::tessel::ui {

namespace {

using detail::TableState;

// What the vertical operations read: the scroll position, the content height, and the header and
// row heights as floats.
struct View {
    float st;
    float ch;
    float hh;
    float rh;

    explicit View(const TableState& table)
        : st(table.Target().ScrollTop()),
          ch(table.Target().ContentHeight()),
          hh(static_cast<float>(table.headerHeight)),
          rh(static_cast<float>(table.rowHeight))
    {
    }

    // The last position at which a row's top still leaves the whole row in view.
    float LastWholeTop() const { return ch + st - hh - rh; }
    bool IsWhollyVisible(int row) const
    {
        const float y = static_cast<float>(row) * rh;
        return st <= y && y <= LastWholeTop();
    }
    // The page of one scroll up or down: the content height without the header.
    float Page() const { return static_cast<float>(std::max(0, static_cast<int>(ch) - static_cast<int>(hh))); }
};

// The page of one scroll left or right: the content width without the frozen columns.
float HorizontalPage(const TableState& table)
{
    return static_cast<float>(std::max(0, static_cast<int>(table.Target().ContentWidth()) - table.frozenWidth));
}

void ScrollRowIntoView(TableState& table, int row)
{
    // Rows have no place before Build.
    if (table.rowHeight <= 0) {
        return;
    }
    const View view(table);
    const float y = static_cast<float>(row) * view.rh;
    if (view.st > y) {
        table.Target().ScrollTop(std::floor(y));
    } else if (y > view.LastWholeTop()) {
        table.Target().ScrollTop(std::floor(y - view.LastWholeTop() + view.st));
    }
}

}  // namespace

Table& Table::SetSelectedRowIndex(int row)
{
    impl_->SetSelectedRowIndex(row);
    return *this;
}

int Table::GetSelectedRowIndex() const
{
    return impl_->selectedRow;
}

Table& Table::SelectedRowChanged(Notifier fn)
{
    impl_->selectedRowChanged = detail::Share(std::move(fn));
    return *this;
}

Table& Table::SelectUp()
{
    const int above = impl_->selectedRow - 1;
    if (above >= 0) {
        impl_->SetSelectedRowIndex(above);
        ScrollRowIntoView(*impl_, above);
    }
    return *this;
}

Table& Table::SelectDown()
{
    if (impl_->selectedRow < impl_->rowCount - 1) {
        impl_->SetSelectedRowIndex(impl_->selectedRow + 1);
        // The row limit may have refused it: the selected row is the one to show.
        ScrollRowIntoView(*impl_, impl_->selectedRow);
    }
    return *this;
}

Table& Table::AdjustSelectedRowToViewport()
{
    const View view(*impl_);
    if (!view.IsWhollyVisible(impl_->selectedRow)) {
        const int first = std::min(std::max(impl_->WholeRows(view.st, std::ceil), 0), impl_->rowCount - 1);
        if (first != impl_->selectedRow) {
            impl_->SetSelectedRowIndex(first);
        }
    }
    return *this;
}

Table& Table::JumpRow(int row)
{
    if (row == impl_->selectedRow) {
        return *this;
    }
    if (impl_->rowHeight > 0) {
        const View view(*impl_);
        const int perPage = std::max(0, impl_->WholeRows(view.ch - view.hh, std::floor));
        // A row below the first page ends up as the last whole row of the view.
        const float top = row > perPage ? static_cast<float>(row - perPage) * view.rh + view.hh
                                        : static_cast<float>(row) * view.rh;
        GetTarget().ScrollTop(std::floor(top));
    }
    impl_->SetSelectedRowIndex(row);
    return *this;
}

Table& Table::ScrollUp()
{
    float t = 0;
    if (impl_->rowHeight > 0) {
        const View view(*impl_);
        t = std::floor(view.st - view.Page());
        // Up to the next multiple of the row height, a whole row more when it is one already.
        t = t + view.rh - static_cast<float>(static_cast<int>(t) % impl_->rowHeight);
        GetTarget().ScrollTop(t);
    }
    const int row = std::max(0, impl_->WholeRows(t, std::ceil));
    if (row != impl_->selectedRow) {
        impl_->SetSelectedRowIndex(row);
    }
    return *this;
}

Table& Table::ScrollDown()
{
    int row = 0;
    if (impl_->rowHeight > 0) {
        const View view(*impl_);
        float t = std::floor(view.st + view.Page());
        // Down to a multiple of the row height.
        t = t - static_cast<float>(static_cast<int>(t) % impl_->rowHeight);
        GetTarget().ScrollTop(t);
        row = static_cast<int>(t) / impl_->rowHeight;
    }
    row = std::min(row, impl_->RowLimit() - 1);
    if (row != impl_->selectedRow) {
        impl_->SetSelectedRowIndex(row);
    }
    return *this;
}

Table& Table::ScrollLeft()
{
    GetTarget().ScrollLeft(std::floor(GetTarget().ScrollLeft() - HorizontalPage(*impl_)));
    return *this;
}

Table& Table::ScrollRight()
{
    GetTarget().ScrollLeft(std::floor(GetTarget().ScrollLeft() + HorizontalPage(*impl_)));
    return *this;
}

Table& Table::SetScrollTop(float y)
{
    GetTarget().ScrollTop(y);
    return *this;
}

Table& Table::SetScrollLeft(float x)
{
    GetTarget().ScrollLeft(x);
    return *this;
}

float Table::GetScrollTopMax() const
{
    return GetTarget().ScrollTopMax();
}

float Table::GetScrollLeftMax() const
{
    return GetTarget().ScrollLeftMax();
}

}  // namespace norvane::tessel::ui
