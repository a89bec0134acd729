/*
 * Runs a table that keeps a header, a row template and a row count, and leaves the drawing of rows
 * to the shared state's Refresh. Build and Build2 take the target's children apart as templates
 * and reset the state; the row count is then set, and calls that change it refresh the table.
 * Scrolling refreshes it too, through a listener on the target. The page's row handlers go onto
 * the row template and its header handlers onto the header, so both must be bound after a build,
 * which replaces these two elements. The state is shared so that a running listener can outlast
 * the table.
 */
#include "tesselcore/ui/Table.h"

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/EventType.h"
#include "tesselcore/runtime/Variant.h"
#include "tesselcore/ui/detail/ElementChildren.h"
#include "tesselcore/ui/detail/PopupState.h"
#include "tesselcore/ui/detail/TableColumns.h"
#include "tesselcore/ui/detail/TableHeaderDrag.h"
#include "tesselcore/ui/detail/TableImpl.h"
#include "tesselcore/ui/detail/TableNames.h"
#include "tesselcore/ui/detail/TableState.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace norvane::tessel::ui {

namespace {

using cssom::CssPropertyName;
using detail::TableNames;
using detail::TableState;

// What both generations of Build take, up to the styles their flags set.
struct Geometry {
    // Both builds fill this by position, so the order of the fields must match their initialiser
    // lists; two swapped ints would still compile.
    int headerHeight;
    int rowHeight;
    int frozenColumnCount;
    int gridOffset;
    bool fitRowsToHeight;
};

Variant Hidden()
{
    return Variant(cssom::CssPropertyEnum(static_cast<std::int32_t>(cssom::Overflow::Hidden)));
}

// The content grows and shrinks to the target.
void StretchContent(Query& content)
{
    content.Css(CssPropertyName::FlexGrow, Variant(1.0f)).Css(CssPropertyName::FlexShrink, Variant(1.0f));
}

void HideOverflow(Query& target)
{
    target.Css(CssPropertyName::OverflowX, Hidden()).Css(CssPropertyName::OverflowY, Hidden());
}

// Page callbacks: one more listener in the bubble phase; none for an empty function object.
void BindIfSet(Query& element, dom::EventType type, const dom::EventListener& fn)
{
    if (fn) {
        element.Bind(type, fn);
    }
}

// Takes the target's templates apart into the header, the row template and, when asked, the no-data
// page, sets the columns up, puts the header into the content and the content into the target, and
// binds the table's own listeners, which hold the state weakly.
void BuildTable(const std::shared_ptr<TableState>& state, const ObjectLocalPtr<dom::Document>& document,
                const TableNames& names, const Geometry& layout, bool keepNoDataPage)
{
    TableState& table = *state;
    Query& target = table.Target();
    table.bodyHeight = detail::PopupState::BodyOf(document).Height();
    target.ScrollLeft(0).ScrollTop(0);
    table.rows.clear();
    table.document = document;
    table.headerHeight = layout.headerHeight;
    table.rowHeight = layout.rowHeight;
    table.frozenColumnCount = layout.frozenColumnCount;
    table.gridOffset = layout.gridOffset;
    table.fitRowsToHeight = layout.fitRowsToHeight;
    // A build starts with no rows and no selection (-1), so the page must set the row count again
    // after every build.
    table.rowCount = 0;
    table.selectedRow = -1;

    // Collected before the target is emptied, since afterwards they could not be found there. The
    // roles go by position: first the header, second the row template, third the no-data page.
    // When this function ends the target's child is the content element, so building again needs
    // fresh templates in the target first.
    Query templates = detail::ElementChildren(target);
    target.Children().Remove();
    templates.Show();
    table.header = templates.Eq(0).AddClass(names.header);
    table.rowTemplate = templates.Eq(1).AddClass(names.row);
    // Without keepNoDataPage a third child is still removed from the target, but not kept.
    table.noDataPage = keepNoDataPage ? templates.Eq(2) : Query();
    detail::ElementChildren(table.header).AddClass(names.headerCell);
    detail::ElementChildren(table.rowTemplate).AddClass(names.rowCell);
    detail::SetUpColumns(table, names);

    table.content = Query(std::wstring(names.contentMarkup));
    table.content.Append(table.header);
    target.AddClass(names.target).Append(table.content);

    // The state holds the target, the header and the row template, and these hold the listeners; a
    // strong pointer in a listener would close that circle and keep the state alive for good.
    const std::weak_ptr<TableState> weak = state;
    target.Scroll(TableState::WhileAlive(weak, [](TableState& self, const ObjectLocalPtr<dom::Event>&) {
        self.Refresh();
    }));
    table.header.MouseDown(detail::HeaderDrag::Starter(weak, names));
    table.rowTemplate.Click(TableState::WhileAlive(weak, [](TableState& self, const ObjectLocalPtr<dom::Event>& event) {
        // The current target is the element the listener sits on, even when the click hit a cell
        // inside it, so the index is read from the row.
        self.SetSelectedRowIndex(Query(event->GetCurrentTarget()).Data(detail::kRowIndexItem).GetInt());
    }));
}

}  // namespace

// The state is handed the table itself and keeps a plain pointer to it in owner, which the
// destructor clears; it does not keep the table alive.
Table::Table()
    : impl_(std::make_shared<Impl>(*this))
{
}

Table::Table(Query& target)
    : AttachableControl(target), impl_(std::make_shared<Impl>(*this))
{
}

Table::Table(Query&& target)
    : AttachableControl(std::move(target)), impl_(std::make_shared<Impl>(*this))
{
}

Table::~Table()
{
    // A listener that runs now holds the state; it sees the table gone.
    impl_->owner = nullptr;
}

Table& Table::Build(const ObjectLocalPtr<dom::Document>& document, int headerHeight, int rowHeight,
                    int frozenColumnCount, int gridOffset, bool fitRowsToHeight, bool hideOverflow)
{
    RequireTarget();
    BuildTable(impl_, document, detail::kTesselTableNames,
               {headerHeight, rowHeight, frozenColumnCount, gridOffset, fitRowsToHeight}, false);
    // The style flags add up: fitRowsToHeight already hides both overflows, so hideOverflow
    // changes something only when the former is false.
    if (fitRowsToHeight) {
        StretchContent(impl_->content);
        HideOverflow(GetTarget());
    }
    if (hideOverflow) {
        HideOverflow(GetTarget());
    }
    return *this;
}

Table& Table::Build2(const ObjectLocalPtr<dom::Document>& document, int headerHeight, int rowHeight,
                     int frozenColumnCount, int gridOffset, bool fitRowsToHeight, bool stretchContent,
                     bool hideOverflow)
{
    RequireTarget();
    BuildTable(impl_, document, detail::kWispTableNames,
               {headerHeight, rowHeight, frozenColumnCount, gridOffset, fitRowsToHeight}, true);
    if (fitRowsToHeight) {
        StretchContent(impl_->content);
        HideOverflow(GetTarget());
    }
    // Hides only the horizontal overflow; the vertical one is left alone unless one of the other
    // two flags hides it.
    if (stretchContent) {
        StretchContent(impl_->content);
        GetTarget().Css(CssPropertyName::OverflowX, Hidden());
    }
    if (hideOverflow) {
        HideOverflow(GetTarget());
    }
    return *this;
}

Table& Table::Resize()
{
    // Before a build there is no document to measure, and the call does nothing.
    if (impl_->document) {
        impl_->bodyHeight = detail::PopupState::BodyOf(impl_->document).Height();
        impl_->Refresh();
    }
    return *this;
}

Table& Table::SetRowCount(int count)
{
    count = std::max(count, 0);
    // An unchanged count causes no refresh: setting 50 on a table of 50 rows draws nothing, even
    // if the data behind the rows has changed.
    if (GetTarget() && count != impl_->rowCount) {
        impl_->rowCount = count;
        impl_->Refresh();
    }
    return *this;
}

Table& Table::AddRow(int count)
{
    if (count > 0) {
        // Compares against the room left, because adding first could overflow a signed int. With
        // 2147483600 rows the room is 47, so adding 100 stops at INT_MAX. The subtraction itself
        // cannot overflow, as the count is never set below 0.
        impl_->rowCount = count > INT_MAX - impl_->rowCount ? INT_MAX : impl_->rowCount + count;
        impl_->Refresh();
    }
    return *this;
}

Table& Table::RemoveRow(int count)
{
    if (count > 0) {
        // Removing 8 from 5 rows gives 0, not -3.
        impl_->rowCount = std::max(impl_->rowCount - count, 0);
        impl_->Refresh();
    }
    return *this;
}

int Table::GetRowCount() const
{
    return impl_->rowCount;
}

Table& Table::UpdateRow(RowUpdater fn)
{
    // Replaces the previous updater, where the click and scroll calls add a listener; it only
    // stores the function and draws nothing itself.
    impl_->updateRow = detail::Share(std::move(fn));
    return *this;
}

Table& Table::InvalidateRow(int row)
{
    impl_->InvalidateRow(row);
    return *this;
}

Table& Table::Invalidate()
{
    impl_->Invalidate();
    return *this;
}

int Table::GetVisibleRowPosition() const
{
    return impl_->FirstRow();
}

int Table::GetVisibleRowCount() const
{
    return impl_->VisibleRowCount();
}

Query& Table::Header()
{
    return impl_->header;
}

Query& Table::RowTemplate()
{
    return impl_->rowTemplate;
}

Query Table::GetQueryContent() const
{
    return impl_->content;
}

void Table::SetNoDataPageFilter(const std::wstring& filter)
{
    // The filter is kept as data on the no-data page, so there is something to carry it only after
    // a Build2 whose target had a third template.
    impl_->noDataPage.Data(L"filter", Variant(filter));
    impl_->Refresh();
}

Table& Table::ColumnChanged(Notifier fn)
{
    impl_->columnChanged = detail::Share(std::move(fn));
    return *this;
}

int Table::GetFrozenColumnCount() const
{
    return impl_->frozenColumnCount;
}

// Sums header cell widths from column 0, frozen ones included. Take widths 100, 80 and 120, a
// content width of 250 and a frozen width of 50. For column 2 the left edge gives 100 + 80 = 180.
// The right edge gives 300 - (250 - 50) = 100, the scroll at which the column ends at the right
// border. A column past the end counts as all columns; a negative one gives 0 for the left edge.
float Table::GetScrollLeftByColumn(int column, bool leftEdge) const
{
    const Query cells = detail::ElementChildren(impl_->header);
    const int length = cells.GetLength();
    // Up to the column's left edge, or past its right edge; min(column + 1, length) without overflow.
    const int count = leftEdge ? std::min(column, length) : std::min(column, length - 1) + 1;
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += cells.Eq(i).Width();
    }
    if (leftEdge) {
        return std::max(0.0f, sum);
    }
    // The scrolling columns have only the content width less the frozen part. A column that
    // already fits gives a negative value, which becomes 0: in the example above, column 1 gives
    // 180 - 200 = -20.
    return std::max(0.0f, sum - (GetTarget().ContentWidth() - static_cast<float>(impl_->frozenWidth)));
}

Table& Table::HeaderClick(dom::EventListener fn)
{
    BindIfSet(impl_->header, dom::EventType::Click, fn);
    return *this;
}

Table& Table::HeaderContextMenu(dom::EventListener fn)
{
    BindIfSet(impl_->header, dom::EventType::ContextMenu, fn);
    return *this;
}

Table& Table::RowClick(dom::EventListener fn)
{
    // Bound to the mouse press, while the table selects a row on the click that follows the
    // release. So when fn runs, this click has not yet changed the selected row.
    BindIfSet(impl_->rowTemplate, dom::EventType::MouseDown, fn);
    return *this;
}

Table& Table::RowDblClick(dom::EventListener fn)
{
    BindIfSet(impl_->rowTemplate, dom::EventType::DblClick, fn);
    return *this;
}

Table& Table::RowContextMenu(dom::EventListener fn)
{
    BindIfSet(impl_->rowTemplate, dom::EventType::ContextMenu, fn);
    return *this;
}

Table& Table::Scroll(dom::EventListener fn)
{
    if (fn) {
        // Bound after a build, this listener comes behind the table's own scroll listener, so
        // Refresh has been called by the time fn runs. It is tied to the state, unlike the header
        // and row handlers, which are bound directly.
        GetTarget().Scroll(TableState::WhileAlive(
            impl_, [fn = std::move(fn)](TableState&, const ObjectLocalPtr<dom::Event>& event) { fn(event); }));
    }
    return *this;
}

}  // namespace norvane::tessel::ui
