#pragma once

#include "dataservice/service/MarketRecords.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "varselex/testing/FakeBackends.h"
#include "varselex/testing/TempProgramFolder.h"
#include "varselex/testing/TestObjectFactory.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {

// A snapshot of the instrument with a ten-level book around 10.00: asks 10.01 up to 10.10, bids 9.99
// down to 9.90, each of volume 100 × level, previous close 10.00 and last price 10.05.
std::shared_ptr<dataservice::QXSnapShot> MakeSnapshot(const std::string& market = "SH", const std::string& code = "600000");
std::shared_ptr<dataservice::QXStepTrade> MakeTrade(const std::wstring& time, double price, std::int64_t volume,
                                                    std::int16_t direction = 1, const std::string& market = "SH",
                                                    const std::string& code = "600000");
dataservice::QXStepTradeData TradeData(const std::wstring& time, double price, std::int64_t volume, std::int16_t direction = 1);

// Quote boards in the page harness with the fake market backend, a program folder of their own and the
// form controls they hold. The page is a ".quotation-list" row of boards, each 600 px high; the local
// storage items the test stores before Load are what the boards read at their first connection.
class QuoteBoardPage {
public:
    explicit QuoteBoardPage(bool pixels = false, int width = 1000, int height = 700);
    ~QuoteBoardPage();
    QuoteBoardPage(const QuoteBoardPage&) = delete;
    QuoteBoardPage& operator=(const QuoteBoardPage&) = delete;

    static void Store(const std::wstring& key, const std::wstring& value);
    // Loads a page of count boards; false, failing the test, when it is not shown.
    bool Load(int count = 1);
    // A board shows market and code: "param-name", "param-market", then "param-key", one change each, as
    // the main form sets them, on a connected fake backend.
    void Show(int board, const std::wstring& market, const std::wstring& code, const std::wstring& name = L"浦发银行");

    // Runs fn with the board's closed content (a Query of the host that reaches it).
    void OnBoard(int board, const std::function<void(Query)>& fn);
    std::wstring Uuid(int board);
    void SetAttr(int board, const std::wstring& name, const std::wstring& value);
    void SetAttrs(int board, const std::vector<std::pair<std::wstring, std::wstring>>& attributes);
    std::wstring Attr(int board, const std::wstring& name);
    std::wstring Call(int board, const std::wstring& uri, const std::wstring& param);
    void Broadcast(const std::wstring& uri, const std::wstring& param);
    // Opens the first board's gear list with its button and clicks the item (0 十档, 1 千档) in it.
    void ChooseGear(int item);

    // Of the first part the selector finds in the board; child indexes go down from it.
    std::wstring Text(const std::wstring& selector, std::initializer_list<int> children = {}, int board = 0);
    // The inline or computed colour, "#RRGGBB".
    std::string Colour(const std::wstring& selector, std::initializer_list<int> children = {}, int board = 0);
    bool HasClass(const std::wstring& selector, const std::wstring& name, int board = 0);
    bool IsHidden(const std::wstring& selector, int board = 0);
    int Count(const std::wstring& selector, int board = 0);
    // The inline length of a property ("width" ...), as text: "480px", "58%"; empty when none is set.
    std::string Length(const std::wstring& selector, cssom::CssPropertyName property, int board = 0);
    // The texts of the children of each child of the part: the rows of a block.
    std::vector<std::vector<std::wstring>> Rows(const std::wstring& selector, int board = 0);

    // A record to the handler the board registered for its kind, then the window runs what it posted.
    template <typename Record>
    bool Fire(int board, int kind, std::shared_ptr<Record> record)
    {
        const bool fired = backends.market->Fire(dataservice::UI_Key{Uuid(board), kind}, std::move(record));
        harness.RunUntilIdle();
        return fired;
    }
    // The calls of one operation, as "name(arguments)".
    std::vector<std::string> Calls(const std::string& name) const;
    void ClearCalls() { backends.market->Log().Clear(); }

    FakeBackends backends;
    LogCapture log;
    PageHarness harness;
    TempProgramFolder program;
    const std::shared_ptr<TestObjectFactory> factory = std::make_shared<TestObjectFactory>();

private:
    int pages_ = 0;
};

}  // namespace norvane::tessel::test

namespace norvane::tessel::test {

// The board's parts that the tests read.
inline constexpr const wchar_t* kSellBlock = L".market-quotation-panel-content-left-pankou-sell";
inline constexpr const wchar_t* kBuyBlock = L".market-quotation-panel-content-left-pankou-buy";
inline constexpr const wchar_t* kTimeLabel = L".market-quotation-panel-content-time-label";
inline constexpr const wchar_t* kTradeList = L".market-quotation-panel-content-right-list";
inline constexpr const wchar_t* kTradeRow = L".market-quotation-panel-content-right-list-row";
// The default trend colours and the grey of empty values.
inline constexpr const char* kRiseColour = "#FF5C5C";
inline constexpr const char* kFallColour = "#39E365";
inline constexpr const char* kFlatColour = "#C8C8C8";
inline constexpr const char* kGreyColour = "#A5A5A5";

// What one side of one order-book level shows: price, volume, sign and amount of the change cell, and
// the colours of the price and change cells.
struct LevelView {
    std::wstring price;
    std::wstring volume;
    std::wstring sign;
    std::wstring amount;
    std::string priceColour;
    std::string changeColour;
};

// Level 1 to 10 of the bid side (the buy block, level 1 at its top) or the ask side (the sell block,
// level 1 at its bottom).
LevelView BidLevel(QuoteBoardPage& page, int level, int board = 0);
LevelView AskLevel(QuoteBoardPage& page, int level, int board = 0);

}  // namespace norvane::tessel::test
