/*
 * Builds test pages with one or more quote boards, drives them and reads back what they painted.
 * The order of use is construct, optionally store settings, Load, then Show to connect and choose
 * an instrument; after that tests fire records, change attributes or call the board. Reads go
 * through OnBoard, which finds a board by index and opens its shadow tree, and calls that change
 * something draw a frame before they return. The record makers supply one consistent set of prices
 * and volumes, from which the tests work out their expected texts.
 */
#include "varselex/quoteboard/tests/QuoteBoardPage.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/Attr.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bars/DropDownInput.h"
#include "varselex/quoteboard/MarketQuotationBoardElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>

namespace norvane::tessel::test {

// The values are chosen to give known texts: a last price of 10.05 against a previous close of
// 10.00 shows +0.05. Tests change single fields of the result, so altering a value here shifts
// expected texts in several of them.
std::shared_ptr<dataservice::QXSnapShot> MakeSnapshot(const std::string& market, const std::string& code)
{
    auto record = std::make_shared<dataservice::QXSnapShot>();
    // The copy stops one short of the field, so a long text cannot fill it to the last byte.
    std::strncpy(record->key.exchange, market.c_str(), sizeof(record->key.exchange) - 1);
    std::strncpy(record->key.code, code.c_str(), sizeof(record->key.code) - 1);
    dataservice::QXSnapShotData& data = record->data;
    // 2026-12-17 09:30:05 at UTC+8.
    data.timestamp = 1797471005000;
    data.lastPrice = 10.05;
    data.preClosePrice = 10.00;
    data.openPrice = 9.80;
    data.highPrice = 10.20;
    data.lowPrice = 9.70;
    data.volume = 123456789;
    data.amount = 1234567890.0;
    data.upperLimitPrice = 10.45;
    data.lowerLimitPrice = 8.55;
    data.avgBidPrice = 9.90;
    data.avgAskPrice = 10.10;
    data.totalBidVolume = 250000;
    data.totalAskVolume = 9999;
    for (int level = 0; level < 10; ++level) {
        // Index 0 is level 1. Asks climb from 10.01 to 10.10, bids fall from 9.99 to 9.90, and
        // volumes grow from 100 to 1000 on both sides. The sides never meet, and each level has a
        // price of its own.
        data.askPrice[level] = 10.01 + 0.01 * level;
        data.bidPrice[level] = 9.99 - 0.01 * level;
        data.askVolume[level] = 100 * (level + 1);
        data.bidVolume[level] = 100 * (level + 1);
    }
    return record;
}

dataservice::QXStepTradeData TradeData(const std::wstring& time, double price, std::int64_t volume, std::int16_t direction)
{
    dataservice::QXStepTradeData data;
    data.timeText = time;
    data.price = price;
    data.volume = volume;
    data.direction = direction;
    // The same previous close as in MakeSnapshot, so trades and snapshots are measured against one
    // value.
    data.preClosePrice = 10.00;
    return data;
}

std::shared_ptr<dataservice::QXStepTrade> MakeTrade(const std::wstring& time, double price, std::int64_t volume,
                                                    std::int16_t direction, const std::string& market, const std::string& code)
{
    auto record = std::make_shared<dataservice::QXStepTrade>();
    std::strncpy(record->key.exchange, market.c_str(), sizeof(record->key.exchange) - 1);
    std::strncpy(record->key.code, code.c_str(), sizeof(record->key.code) - 1);
    record->data = TradeData(time, price, volume, direction);
    return record;
}

QuoteBoardPage::QuoteBoardPage(bool pixels, int width, int height) : harness(PageHarness::Settings{width, height, pixels})
{
    // The function runs when an element is made, and the style and template are read from the
    // program's files at that moment. Both tags are in the factory before it is handed to the
    // harness, and so before a page can be loaded.
    factory->AddElement(L"market-quotation-board", [](const std::wstring& tag) -> ObjectLocalPtr<dom::HtmlCustomElement> {
        return ObjectLocalPtr<MarketQuotationBoardElement>(new MarketQuotationBoardElement(
            tag, Utility::LoadTextFile(L"/client/custom-element/market-quotation-board.css"),
            Utility::LoadTextFile(L"/client/custom-element/market-quotation-board.html")));
    });
    factory->AddElement(L"drop-down-input", &DropDownInput::CreateInstance);
    harness.RegisterObjectFactory(factory);
}

QuoteBoardPage::~QuoteBoardPage()
{
    // The boards leave while their program folder is still there: they flush the local storage into it.
    harness.harness().Close();
}

void QuoteBoardPage::Store(const std::wstring& key, const std::wstring& value)
{
    // Goes straight into the local storage of the data service, without a board. A setting a board
    // should start with has to be stored before Load.
    dataservice::GetDataService()->SetLocalStorageItem(key, value);
}

bool QuoteBoardPage::Load(int count)
{
    // The program folder is the loader's base folder: the page lies in its Resources.
    std::string boards;
    // Just the board at index 0 has the focus, whatever the count. A count of 0 gives a page with
    // an empty list.
    for (int index = 0; index < count; ++index) {
        boards += "<market-quotation-board class=\"market-quotation-board\" index=\"" + std::to_string(index) +
                  "\" focus-symbol=\"" + (index == 0 ? "true" : "false") + "\"></market-quotation-board>\n";
    }
    // The boards stand in a row and may not shrink, so they keep their width when the page is
    // narrower than all of them together. The streams are temporaries, so both files are closed
    // before the page is loaded.
    std::ofstream(program.Resources() / "quote-board-test.css")
        << "body { margin: 0; flex-direction: column; align-items: flex-start; background-color: #101010; }\n"
           ".quotation-list { flex-direction: row; height: 600px; overflow: hidden; }\n"
           ".market-quotation-board { height: 600px; flex-shrink: 0; }\n";
    // The counter gives each Load a file name of its own, so a second page does not overwrite the
    // first.
    const std::string page = "quote-board-" + std::to_string(++pages_) + ".html";
    std::ofstream(program.Resources() / page)
        << "<html>\n<head>\n<link rel=\"stylesheet\" href=\"/quote-board-test.css\"/>\n</head>\n<body>\n"
           "<div class=\"main-frame\">\n<div class=\"quotation-list\">\n"
        << boards << "</div>\n</div>\n</body>\n</html>\n";
    return harness.Load(Utility::ConvertString("/" + page));
}

void QuoteBoardPage::Show(int board, const std::wstring& market, const std::wstring& code, const std::wstring& name)
{
    // The connection is reported first, so the board is already online when it learns its
    // instrument. The key comes last, when name and market are in place; for code 600000 on SH it
    // is 600000SH.
    backends.market->FireConnect(2);
    SetAttr(board, L"param-name", name);
    SetAttr(board, L"param-market", market);
    SetAttr(board, L"param-key", code + market);
}

// Runs the function on one board with its shadow tree open to searches. The readers in this class
// return what their function stored in a local variable, so it must have run by the time this
// returns.
void QuoteBoardPage::OnBoard(int board, const std::function<void(Query)>& fn)
{
    harness.OnShown(L"market-quotation-board", [&](Query boards) {
        // For an index past the last board this records a failure and leaves the inner function,
        // so fn is not run and a reader returns its starting value, such as an empty text or 0.
        ASSERT_LT(board, boards.GetLength());
        Query host = boards.Eq(board);
        host.SetShadowRootMode(true);
        fn(host);
    });
}

std::wstring QuoteBoardPage::Uuid(int board)
{
    std::wstring uuid;
    harness.OnShown(L"market-quotation-board", [&](Query boards) { uuid = boards.Eq(board).Uuid(); });
    return uuid;
}

void QuoteBoardPage::SetAttrs(int board, const std::vector<std::pair<std::wstring, std::wstring>>& attributes)
{
    std::vector<dom::Attr> list;
    for (const auto& [name, value] : attributes) {
        list.emplace_back(name, value);
    }
    // The whole list goes to the board in one call, with one frame after it. Setting the
    // attributes one by one through SetAttr would draw a frame in between.
    harness.OnShown(L"market-quotation-board", [&](Query boards) { boards.Eq(board).Attr(list); });
    harness.harness().DrawFrame();
}

// Opens the gear list with a click and then clicks the middle of the chosen item, as a user would.
// The box stays empty when the item does not exist or the list is hidden, and the test then fails
// before clicking at a meaningless place.
void QuoteBoardPage::ChooseGear(int item)
{
    ASSERT_TRUE(harness.Click(L"#position"));
    std::optional<Rect> box;
    OnBoard(0, [&](Query board) {
        const Query found = board.Find(L".market-quotation-panel-selected-position-item").Eq(item);
        if (found && !board.Find(L".market-quotation-panel-selected-position-options").IsDisplayNone()) {
            box = found.OffsetRect();
        }
    });
    ASSERT_TRUE(box) << "no gear list open";
    harness.Click((box->left + box->right) / 2, (box->top + box->bottom) / 2);
}

void QuoteBoardPage::SetAttr(int board, const std::wstring& name, const std::wstring& value)
{
    SetAttrs(board, {{name, value}});
}

std::wstring QuoteBoardPage::Attr(int board, const std::wstring& name)
{
    std::wstring value;
    harness.OnShown(L"market-quotation-board", [&](Query boards) { value = boards.Eq(board).Attr(name); });
    return value;
}

std::wstring QuoteBoardPage::Call(int board, const std::wstring& uri, const std::wstring& param)
{
    std::wstring reply;
    harness.OnShown(L"market-quotation-board", [&](Query boards) { reply = boards.Eq(board).Call(uri, param); });
    // Draws a frame, so what the call changed on the board can be read straight away.
    harness.harness().DrawFrame();
    return reply;
}

void QuoteBoardPage::Broadcast(const std::wstring& uri, const std::wstring& param)
{
    dataservice::GetDataService()->BroadcastMessage(uri, param);
    harness.harness().DrawFrame();
}

namespace {

// Each number picks a child of the element found so far: {3, 0} is the first child of the fourth
// child. An empty list gives the element itself.
Query Descend(Query found, std::initializer_list<int> children)
{
    for (const int child : children) {
        found = found.Children().Eq(child);
    }
    return found;
}

}  // namespace

std::wstring QuoteBoardPage::Text(const std::wstring& selector, std::initializer_list<int> children, int board)
{
    std::wstring text;
    // Just the first match of the selector is used, here and in Colour, Length and Rows.
    OnBoard(board, [&](Query host) { text = Descend(host.Find(selector).Eq(0), children).Text(); });
    return text;
}

std::string QuoteBoardPage::Colour(const std::wstring& selector, std::initializer_list<int> children, int board)
{
    Color colour;
    OnBoard(board, [&](Query host) { colour = Descend(host.Find(selector).Eq(0), children).Css(cssom::CssPropertyName::Color).GetColor(); });
    // Room for the hash, six hex digits and the closing zero. The channels run from 0 to 1, and
    // each is scaled to 255 and rounded: 0.5 becomes 127.5, then 128, written as 80.
    char text[8];
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", static_cast<int>(std::lround(colour.r * 255)),
                  static_cast<int>(std::lround(colour.g * 255)), static_cast<int>(std::lround(colour.b * 255)));
    return text;
}

bool QuoteBoardPage::HasClass(const std::wstring& selector, const std::wstring& name, int board)
{
    bool has = false;
    OnBoard(board, [&](Query host) { has = host.Find(selector).HasClass(name); });
    return has;
}

bool QuoteBoardPage::IsHidden(const std::wstring& selector, int board)
{
    bool hidden = false;
    OnBoard(board, [&](Query host) { hidden = host.Find(selector).IsDisplayNone(); });
    return hidden;
}

int QuoteBoardPage::Count(const std::wstring& selector, int board)
{
    int count = 0;
    OnBoard(board, [&](Query host) { count = host.Find(selector).GetLength(); });
    return count;
}

std::string QuoteBoardPage::Length(const std::wstring& selector, cssom::CssPropertyName property, int board)
{
    std::string text;
    OnBoard(board, [&](Query host) {
        const Variant value = host.Find(selector).Eq(0).Css(property);
        // A value that is not a length gives an empty text, which no real length can give.
        if (!value.IsCssLength()) {
            return;
        }
        const cssom::Length length = value.GetCssLength();
        char number[32];
        std::snprintf(number, sizeof(number), "%g", length.value);
        // The unit is added to the shortest form of the number, such as 50% or 12.5px. Other units
        // end in a question mark, so they cannot be mistaken for pixels.
        text = std::string(number) + (length.unit == cssom::Unit::Percent ? "%" : length.unit == cssom::Unit::Pixels ? "px" : "?");
    });
    return text;
}

// Each child of the list is a row and each child of a row a cell, in page order. An empty list
// gives no rows, so tests check the size before they use front or back.
std::vector<std::vector<std::wstring>> QuoteBoardPage::Rows(const std::wstring& selector, int board)
{
    std::vector<std::vector<std::wstring>> rows;
    OnBoard(board, [&](Query host) {
        const Query children = host.Find(selector).Eq(0).Children();
        for (int row = 0; row < children.GetLength(); ++row) {
            std::vector<std::wstring> cells;
            const Query parts = children.Eq(row).Children();
            for (int cell = 0; cell < parts.GetLength(); ++cell) {
                cells.push_back(parts.Eq(cell).Text());
            }
            rows.push_back(std::move(cells));
        }
    });
    return rows;
}

std::vector<std::string> QuoteBoardPage::Calls(const std::string& name) const
{
    return backends.market->Log().TextsOf(name);
}

}  // namespace norvane::tessel::test

namespace norvane::tessel::test {

namespace {

// A row holds the label in cell 0, price in 1, volume in 2 and the change in 3, which has the sign
// and the amount as its own children. The colour of the change is read from the cell around them.
LevelView Level(QuoteBoardPage& page, const wchar_t* block, int row, int board)
{
    LevelView view;
    view.price = page.Text(block, {row, 1}, board);
    view.volume = page.Text(block, {row, 2}, board);
    view.sign = page.Text(block, {row, 3, 0}, board);
    view.amount = page.Text(block, {row, 3, 1}, board);
    view.priceColour = page.Colour(block, {row, 1}, board);
    view.changeColour = page.Colour(block, {row, 3}, board);
    return view;
}

}  // namespace

// Levels count from 1 to 10. The buy block has the best bid on top, so level 1 is row 0.
LevelView BidLevel(QuoteBoardPage& page, int level, int board)
{
    return Level(page, kBuyBlock, level - 1, board);
}

// The sell block is upside down, with the best ask at the bottom: level 1 is row 9 and level 10 is
// row 0.
LevelView AskLevel(QuoteBoardPage& page, int level, int board)
{
    return Level(page, kSellBlock, 10 - level, board);
}

}  // namespace norvane::tessel::test
