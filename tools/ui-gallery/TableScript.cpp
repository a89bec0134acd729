#include "tools/ui-gallery/TableScript.h"

#include "tesselcore/dom/Query.h"

#include <cwchar>
#include <string>

namespace norvane::tools::gallery {

namespace {

using tessel::ObjectLocalPtr;
using tessel::Query;
namespace dom = tessel::dom;

constexpr int kRows = 100;
constexpr int kSelectedRow = 11;
constexpr float kScrollTop = 400;

std::wstring Code(int row)
{
    return std::to_wstring(600000 + row) + L".SH";
}

// A price and a change that differ from row to row, with two decimals.
std::wstring Decimal(double value)
{
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"%.2f", value);
    return text;
}

}  // namespace

void TableScript::OnLoad()
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    tessel::ui::Table& table = table_.emplace(Query(document, L"#quotes"));
    table.UpdateRow([&table](int row, Query& element) {
        const wchar_t* state = row == table.GetSelectedRowIndex() ? L"quote-selected"
                               : row % 2 == 0                     ? L"quote-even"
                                                                  : L"quote-odd";
        // The frozen cell paints over the others: it takes the row's colour too.
        element.Add(element.Children(L".code")).RemoveClass(L"quote-selected quote-even quote-odd").AddClass(state);
        element.Children(L".code").Text(Code(row));
        element.Children(L".name").Text(L"Stock " + std::to_wstring(row));
        element.Children(L".price").Text(Decimal(8 + row * 0.37));
        element.Children(L".change").Text(Decimal((row % 7 - 3) * 0.41));
    });
    table.SelectedRowChanged([document, &table] {
        Query(document, L"#status").Text(L"Selected " + Code(table.GetSelectedRowIndex()));
    });
    table.Build(document, 35, 40, 1, 0, false, false).SetRowCount(kRows).SetSelectedRowIndex(kSelectedRow);
    // The view scrolls once a frame has laid the rows out.
    Post([this] {
        if (table_) {
            table_->SetScrollTop(kScrollTop);
        }
    }, false);
}

void TableScript::OnUnload()
{
    table_.reset();
}

}  // namespace norvane::tools::gallery
