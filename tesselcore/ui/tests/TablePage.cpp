/*
 * Drives a ui::Table on a page for the table tests. SetUp loads an empty target, Build fills it
 * with templates and makes a table over them, and the other methods act on that table or read the
 * page back. Changes go through Act and On, readings through OnShown; the readings land in locals
 * captured by reference, so the callback has to run before the call returns. Build has to come
 * before On, SetRows and ScrollTo, which dereference the table pointer.
 */
#include "TablePage.h"

#include "tesselcore/dom/Element.h"

#include <cmath>
#include <limits>

namespace norvane::tessel::test {

namespace {

constexpr const char* kStyle = R"(
#grid { position: absolute; left: 0px; top: 0px; width: 400px; height: 200px; }
)";

}  // namespace

std::wstring TableTest::Templates(const std::vector<std::wstring>& widths)
{
    std::wstring header;
    std::wstring row;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::wstring n = std::to_wstring(i);
        // An entry of "-" leaves the attribute out altogether; other text is put in as it stands,
        // so "100" for column 0 gives the h0 cell a width item of 100.
        const std::wstring width = widths[i] == L"-" ? L"" : L" data-tessel-ui-table-column-width=\"" + widths[i] + L"\"";
        header += L"<div id=\"h" + n + L"\"" + width + L"><div class=\"tessel-ui-table-header-dragger\">N" + n +
                  L"</div><div class=\"tessel-ui-table-header-resizer\"></div></div>";
        row += L"<div class=\"c" + n + L"\"></div>";
    }
    return L"<div id=\"head\">" + header + L"</div><div>" + row + L"</div>";
}

void TableTest::SetUp()
{
    ASSERT_TRUE(page.LoadBody("<div id=\"grid\"></div>", kStyle));
}

void TableTest::TearDown()
{
    // The table's selections are the window thread's.
    page.Act([&](const ObjectLocalPtr<dom::Document>&) { table.reset(); });
}

void TableTest::Build(const TableOptions& options, const std::wstring& templates)
{
    page.Act([&](const ObjectLocalPtr<dom::Document>& document) {
        // The old table goes before Html replaces the nodes it was built on, and before a new
        // table takes over the same target.
        table.reset();
        Query grid(document, L"#grid");
        grid.Html(templates);
        table = std::make_unique<ui::Table>(grid);
        table->UpdateRow([journal = page.harness().journal](int row, Query& element) {
            journal->Write("row " + std::to_string(row));
            element.Children(L".c0").Text(std::to_wstring(row));
        });
        table->Build(document, kHeaderHeight, kRowHeight, options.frozenColumnCount, options.gridOffset,
                     options.fitRowsToHeight, false);
    });
}

void TableTest::On(const std::function<void(ui::Table& table)>& fn)
{
    page.Act([&](const ObjectLocalPtr<dom::Document>&) { fn(*table); });
}

void TableTest::SetRows(int count)
{
    On([count](ui::Table& t) { t.SetRowCount(count); });
}

void TableTest::ScrollTo(float top, float left)
{
    On([&](ui::Table& t) { t.SetScrollLeft(left).SetScrollTop(top); });
}

void TableTest::SetViewportHeight(int height)
{
    page.window().SetSize(1000, static_cast<float>(height));
    // A window resize marks the document only; the body takes the new viewport once it is marked itself.
    page.Act([](const ObjectLocalPtr<dom::Document>& document) { document->GetBody()->InvalidateLayout(); });
}

float TableTest::ScrollTop()
{
    float top = 0;
    page.OnShown(L"#grid", [&](Query grid) { top = grid.ScrollTop(); });
    return top;
}

float TableTest::ScrollLeft()
{
    float left = 0;
    page.OnShown(L"#grid", [&](Query grid) { left = grid.ScrollLeft(); });
    return left;
}

float TableTest::StylePx(const std::wstring& selector, cssom::CssPropertyName name, int index)
{
    // The value stays NaN when the index is past the found elements or the property is not a
    // length. NaN equals nothing, itself included, so an EXPECT_EQ on it fails instead of passing
    // by chance.
    float value = std::numeric_limits<float>::quiet_NaN();
    page.OnShown(selector, [&](Query found) {
        const Query element = found.Eq(index);
        if (element) {
            const Variant value_ = Query(element).Css(name);
            if (value_.IsCssLength()) {
                value = value_.GetCssLength().value;
            }
        }
    });
    return value;
}

std::string TableTest::PoolIndexes()
{
    std::string indexes;
    page.OnShown(L".tessel-ui-table-row", [&](Query rows) {
        for (int i = 0; i < rows.GetLength(); ++i) {
            // The index is read from the data item and not counted, so a row that was not refilled
            // shows the index of its earlier fill.
            indexes += (i == 0 ? "" : " ") + std::to_string(rows.Eq(i).Data(L"tessel-ui-table-row-index").GetInt());
        }
    });
    return indexes;
}

std::string TableTest::CellName(const Query& cell)
{
    const std::wstring id = cell.Attr(L"id");
    if (!id.empty()) {
        return Utility::ConvertString(id);
    }
    // Row cells of the templates have no id, so the class decides. The three names cover the
    // default columns; a cell of a fourth column comes out as "?".
    for (const wchar_t* name : {L"c0", L"c1", L"c2"}) {
        if (cell.HasClass(name)) {
            return Utility::ConvertString(name);
        }
    }
    return "?";
}

std::string TableTest::CellOrderOf(const Query& row)
{
    std::string order;
    const Query cells = row.Children();
    for (int i = 0; i < cells.GetLength(); ++i) {
        order += (i == 0 ? "" : " ") + CellName(cells.Eq(i));
    }
    return order;
}

std::string TableTest::CellOrder(const std::wstring& rowSelector, int index)
{
    std::string order;
    page.OnShown(rowSelector, [&](Query rows) { order = CellOrderOf(rows.Eq(index)); });
    return order;
}

std::string TableTest::TemplateCellOrder()
{
    std::string order;
    On([&](ui::Table& t) { order = CellOrderOf(t.RowTemplate()); });
    return order;
}

Offset TableTest::HandleCentre(const std::wstring& cell, const std::wstring& handleClass)
{
    Rect box;
    page.OnShown(cell, [&](Query found) { box = found.Children(L"." + handleClass).OffsetRect(); });
    // Rounded down to whole pixels: edges at 95 and 100 have their middle at 97.5 and give 97.
    return Offset(std::floor((box.left + box.right) / 2), std::floor((box.top + box.bottom) / 2));
}

}  // namespace norvane::tessel::test
