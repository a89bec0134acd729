#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/ui/AttachableControl.h"

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel::ui {

// A grid over the target whose data rows can be many more than the elements that show them. The page
// writes a header and one row template inside the target; Build takes them apart and keeps a small
// pool of rows cloned from the template, placed where the visible rows are, which the page fills
// through its row callback whenever the data row under one changes. The target scrolls natively: the
// content is as tall as all rows together and every scroll event of the target moves the pool. The
// first columns can be frozen at the left; header handles resize and move columns; one row can be
// selected, which the page's row callback shows.
//
// Only Build and Build2 throw: "StatusError: have not attached target" on an empty target. The
// listeners the table binds hold it weakly: once the table is destroyed they do nothing, while the
// elements stay in the document and the listeners the page bound through it go on. Window thread only.
class Table : public AttachableControl<Table> {
public:
    using RowUpdater = std::function<void(int row, Query& rowElement)>;
    using Notifier = std::function<void()>;

    Table();
    explicit Table(Query& target);
    explicit Table(Query&& target);
    ~Table() override;
    // The state the listeners hold belongs to one table.
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Builds from the target's element children: the first is the header, the second the row template.
    // Rows are made by the first operation that refreshes, not here. With fitRowsToHeight only the rows
    // that fit whole are shown and nothing scrolls; hideOverflow keeps the target from scrolling.
    Table& Build(const ObjectLocalPtr<dom::Document>& document, int headerHeight, int rowHeight,
                 int frozenColumnCount, int gridOffset, bool fitRowsToHeight, bool hideOverflow);
    // The same for the older templates, with the "wispui-" class names and a third child, the no-data
    // page, which is kept but never shown; stretchContent fits the content to the target's width.
    Table& Build2(const ObjectLocalPtr<dom::Document>& document, int headerHeight, int rowHeight,
                  int frozenColumnCount, int gridOffset, bool fitRowsToHeight, bool stretchContent,
                  bool hideOverflow);
    // Reads the body's height again, which bounds the visible height, and refreshes.
    Table& Resize();

    // Row counts below zero are taken as 0.
    Table& SetRowCount(int count);
    Table& AddRow(int count);
    Table& RemoveRow(int count);
    int GetRowCount() const;
    Table& UpdateRow(RowUpdater fn);
    // Calls the row callback for the row when it is in the pool.
    Table& InvalidateRow(int row);
    // Calls the row callback for every pool row, also those below the last data row.
    Table& Invalidate();
    // The first row in the pool, and how many rows the visible height can show in part.
    int GetVisibleRowPosition() const;
    int GetVisibleRowCount() const;
    Query& Header();
    // Listeners bound to it reach the pool rows made afterwards.
    Query& RowTemplate();
    Query GetQueryContent() const;
    void SetNoDataPageFilter(const std::wstring& filter);

    // Columns.
    Table& ColumnChanged(Notifier fn);
    int GetFrozenColumnCount() const;
    // The scroll position that shows the column's left edge next to the frozen columns, or the
    // smallest one that shows its right edge.
    float GetScrollLeftByColumn(int column, bool leftEdge) const;

    // Selection and scrolling.
    // Refuses a row at or beyond the row limit (the row count, or the whole rows that fit in fit mode)
    // without calling back; otherwise refills the old and the new row and calls the selection callback,
    // also when the row was selected already. -1 clears the selection.
    Table& SetSelectedRowIndex(int row);
    int GetSelectedRowIndex() const;
    Table& SelectedRowChanged(Notifier fn);
    Table& SelectUp();
    Table& SelectDown();
    // Selects the first whole visible row when the selected one is not wholly visible.
    Table& AdjustSelectedRowToViewport();
    Table& JumpRow(int row);
    // A page up or down, aligned to rows, selecting a row of the new page.
    Table& ScrollUp();
    Table& ScrollDown();
    // A page left or right of the scrolling part.
    Table& ScrollLeft();
    Table& ScrollRight();
    Table& SetScrollTop(float y);
    Table& SetScrollLeft(float x);
    float GetScrollTopMax() const;
    float GetScrollLeftMax() const;

    // Event callbacks, each one more listener in the bubble phase. The row callbacks hear the pool rows
    // made afterwards, with the row as the current target; RowClick hears the mouse down, before the
    // click that selects the row.
    Table& HeaderClick(dom::EventListener fn);
    Table& HeaderContextMenu(dom::EventListener fn);
    Table& RowClick(dom::EventListener fn);
    Table& RowDblClick(dom::EventListener fn);
    Table& RowContextMenu(dom::EventListener fn);
    // Heard only while the table lives.
    Table& Scroll(dom::EventListener fn);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::ui
