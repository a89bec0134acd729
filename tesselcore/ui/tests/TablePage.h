#pragma once

#include "ControlPage.h"

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/ui/Table.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// How a test builds its table.
struct TableOptions {
    int frozenColumnCount = 0;
    int gridOffset = 0;
    bool fitRowsToHeight = false;
};

// The table tests' page: a 400 x 200 target at the page's top left holding a header of three columns
// (100, 80 and 120 wide, "h0" to "h2", the first two with dragger labels and all with resizers) and a
// row template of three cells ("c0" to "c2"). The table's sheet makes the header 35 and the rows 40
// tall, as the fixture builds it. The row callback writes "row N" and puts N into the first cell.
class TableTest : public ::testing::Test {
public:
    static constexpr int kHeaderHeight = 35;
    static constexpr int kRowHeight = 40;

    // The templates with the header cells' width data items; "-" leaves a cell without one.
    static std::wstring Templates(const std::vector<std::wstring>& widths = {L"100", L"80", L"120"});

protected:
    void SetUp() override;
    void TearDown() override;

    // Puts fresh templates into the target and builds a new table over them, without a refresh; the
    // table before is destroyed first.
    void Build(const TableOptions& options = TableOptions(), const std::wstring& templates = Templates());
    // Runs fn with the table on the window thread, then draws a frame.
    void On(const std::function<void(ui::Table& table)>& fn);
    // SetRowCount, then a frame, so that the scroll range covers the rows.
    void SetRows(int count);
    void ScrollTo(float top, float left = 0);

    // Resizes the window, and with it the body.
    void SetViewportHeight(int height);
    float ScrollTop();
    float ScrollLeft();
    // The pixel value of a property of the index-th element the selector finds, inline or else from the
    // sheets; NaN without one.
    float StylePx(const std::wstring& selector, cssom::CssPropertyName name, int index = 0);
    // The row index data items of the pool rows in display order, as "10 11 12".
    std::string PoolIndexes();
    // The cells of a row in their order: the header's by id, as "h1 h2 h0", a row's by their class "cN",
    // as "c1 c2 c0".
    static std::string CellOrderOf(const Query& row);
    static std::string CellName(const Query& cell);
    // That of the index-th row the selector finds, and that of the row template.
    std::string CellOrder(const std::wstring& rowSelector, int index = 0);
    std::string TemplateCellOrder();
    // The centre of the handle of that class in a header cell, in whole pixels as the pointer moves.
    Offset HandleCentre(const std::wstring& cell, const std::wstring& handleClass);

    // A listener of the journal.
    dom::EventListener Note(const std::string& line) { return page.Note(line); }
    std::vector<std::string> Heard() { return page.Heard(); }

    ControlPage page;
    std::unique_ptr<ui::Table> table;
};

}  // namespace norvane::tessel::test
