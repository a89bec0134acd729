#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Variant.h"
#include "tesselcore/ui/UIBase.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace norvane::tessel::ui::detail {

// The callback to keep; none for an empty function object.
template <typename Signature>
std::shared_ptr<const std::function<Signature>> Share(std::function<Signature> fn)
{
    return fn ? std::make_shared<const std::function<Signature>>(std::move(fn)) : nullptr;
}

// The inline value of a table geometry property: every one is in whole or fractional pixels.
inline Variant Pixels(float value)
{
    return Variant(cssom::Length(value, cssom::Unit::Pixels));
}

inline Variant Pixels(int value)
{
    return Pixels(static_cast<float>(value));
}

// What a table's operations and its listeners share: the parts Build took apart, the row pool, the
// callbacks, the geometry in whole pixels and the selection. The table owns it through a shared
// pointer, its listeners hold it weakly; owner is cleared when the table goes, so a listener that runs
// then, or a loop whose page callback destroyed the table, stops.
//
// scrollTop, scrollLeft and the content sizes are always read from the target. Arithmetic is the
// table's own: floats, floorf and ceilf, (int) truncation; what is divided by the row height is 0
// while the row height is not above 0 (before Build).
struct TableState {
    using RowUpdater = std::function<void(int row, Query& rowElement)>;
    using Notifier = std::function<void()>;
    using Handler = std::function<void(TableState& state, const ObjectLocalPtr<dom::Event>& event)>;

    explicit TableState(UIBase& table) : owner(&table) {}

    UIBase* owner;
    ObjectLocalPtr<dom::Document> document;
    Query content;
    Query header;
    // Kept outside the document.
    Query rowTemplate;
    Query noDataPage;
    // One single-element selection per pool row, in display order.
    std::vector<Query> rows;
    // Shared, so that a callback that sets another one while it runs runs on.
    std::shared_ptr<const RowUpdater> updateRow;
    std::shared_ptr<const Notifier> columnChanged;
    std::shared_ptr<const Notifier> selectedRowChanged;
    // Summed widths, less the grid offset for each column, of the frozen and of the other columns.
    int frozenWidth = 0;
    int normalWidth = 0;
    int headerHeight = 0;
    int rowHeight = 0;
    int rowCount = 0;
    int selectedRow = -1;
    int frozenColumnCount = 0;
    // How far the header, the first pool row and the frozen cells are shifted up and left.
    int gridOffset = 0;
    bool fitRowsToHeight = false;
    bool refreshing = false;
    // The visible height never exceeds the body's.
    float bodyHeight = 1000.0f;

    // A listener that runs the handler while the table lives and does nothing once it is gone.
    static dom::EventListener WhileAlive(const std::weak_ptr<TableState>& state, Handler handler);

    bool IsAlive() const { return owner != nullptr; }
    // Only while alive.
    Query& Target() const { return owner->GetTarget(); }

    // length / row height rounded by round and truncated; 0 while the row height is not above 0.
    int WholeRows(float length, float (*round)(float)) const;
    // The data row of the first pool row, max(0, floor(scrollTop / row height)).
    int FirstRow() const;
    int VisibleRowCount() const;

    // Keeps the pool in step with the scroll position, the sizes and the row count, and has the page fill
    // every pool row that stands for a data row. Returns at once while it runs already.
    void Refresh();
    void InvalidateRow(int row);
    void Invalidate();
    // Pulls the frozen cells of the header, the pool rows and the template to the horizontal scroll
    // position: their room stays at the start of every row as padding, the cells, last in the row,
    // come back over it by a negative margin.
    void PlaceFrozenColumns(float scrollLeft);

    // The count of whole rows that fit the visible height in fit mode, else the row count.
    int RowLimit() const;
    void SetSelectedRowIndex(int row);

private:
    // Grows or shrinks the pool to the wanted size, new rows cloned from the template before the header.
    void ResizePool(int wanted);
    // Places the first pool row at the top of its data row and the header at the top of the view.
    void PlaceRows(float scrollTop, int wanted);
    // Gives the pool rows of data rows below n their row index and the row callback.
    void FillRows(float scrollTop, int n);
};

}  // namespace norvane::tessel::ui::detail
