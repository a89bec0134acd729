#pragma once

// The local-storage items, broadcasts and commands of the quote boards, with the defaults an empty item
// takes. The settings pages write the same items. The spellings are the stored ones: the files written
// by earlier versions of the program hold exactly these keys.
namespace norvane::tessel::test::quoteboard {

// The quote site whose market backend the boards use; an empty item means this one.
inline constexpr const wchar_t* kQuoteSite = L"LOGIN_QUOTE_SITE_SHOW";
inline constexpr const wchar_t* kDornQuoteSite = L"霁舟行情";

// Fonts: "0" to "4" name the families below, any other text is a family name itself.
inline constexpr const wchar_t* kWordType = L"DisplaySet_WordType";
inline constexpr const wchar_t* kDefaultWordType = L"0";
inline constexpr const wchar_t* kFontFamilies[] = {L"Microsoft YaHei", L"FangSong", L"KaiTi", L"NSimSun", L"STKaiti"};
// n of "s = 16 - n", the size of fonts, inputs and widths.
inline constexpr const wchar_t* kFontSize = L"FontSize";
inline constexpr int kDefaultFontSize = 1;

// Large orders: the threshold, capped to seven characters, and their colours.
inline constexpr const wchar_t* kLargeOrderNumber = L"LargeOrderNumber";
inline constexpr const wchar_t* kDefaultLargeOrderNumber = L"500";
inline constexpr const wchar_t* kLargeOrderCap = L"1000000";
inline constexpr const wchar_t* kBigBuyColor = L"Big_Buy_Color";
inline constexpr const wchar_t* kDefaultBigBuyColor = L"#AA46AA";
inline constexpr const wchar_t* kBigSellColor = L"Big_Sell_Color";
inline constexpr const wchar_t* kDefaultBigSellColor = L"#00876E";

// "0" shows 20 queued orders, "1" 50.
inline constexpr const wchar_t* kEntrustedQuantity = L"DisplayEntrustedQuantity";
inline constexpr const wchar_t* kDefaultEntrustedQuantity = L"1";

// Delivery periods: an index into kRefreshPeriods per market, and the step trades' milliseconds.
inline constexpr const wchar_t* kRefreshSH = L"RefreshSnapshotFrequencySH";
inline constexpr const wchar_t* kRefreshSZ = L"RefreshSnapshotFrequencySZ";
// The single item of older versions, read only to fill the two above.
inline constexpr const wchar_t* kRefreshOld = L"RefreshSnapshotFrequency";
inline constexpr const wchar_t* kRefreshStepTrade = L"RefreshStepTradeFrequency";
inline constexpr const wchar_t* kDefaultRefreshStepTrade = L"10";
inline constexpr int kRefreshPeriods[] = {0, 100, 200, 300, 500, 1000, 1500, 3000};

// "true" or "false" for the average bid and ask lines; empty counts as "false".
inline constexpr const wchar_t* kShowAvgBid = L"DisplaySet_Is_Show_Avgbid";
// "1" or empty shows the step-trade pane and subscribes step trades.
inline constexpr const wchar_t* kShowStepTrade = L"DisplayTransactionByTransaction";
// "1" subscribes the order queue; empty counts as "0".
inline constexpr const wchar_t* kShowOrderQueue = L"DisplayDelegateQueue";
// "1" subscribes the Level-2 snapshot, anything else the one with thousand-level depth.
inline constexpr const wchar_t* kSnapshotGear = L"DisplaySnapshotGear";
// The gear button's names of the two snapshot kinds.
inline constexpr const wchar_t* kTenGears = L"十档";
inline constexpr const wchar_t* kThousandGears = L"千档";

// Colours of the frame and its texts.
inline constexpr const wchar_t* kBackgroundColor = L"Backgrand_Color";
inline constexpr const wchar_t* kDefaultBackgroundColor = L"#000000";
inline constexpr const wchar_t* kLabelColor = L"Lable_Color";
inline constexpr const wchar_t* kDefaultLabelColor = L"#7D7D7D";
inline constexpr const wchar_t* kStockNameColor = L"Stock_Name_Color";
inline constexpr const wchar_t* kDefaultStockNameColor = L"#F7FDA6";
inline constexpr const wchar_t* kTotalMoneyColor = L"Totall_Money_Color";
inline constexpr const wchar_t* kDefaultTotalMoneyColor = L"#00FFFF";
inline constexpr const wchar_t* kTimeColor = L"Time_Color";
inline constexpr const wchar_t* kDefaultTimeColor = L"#A5A5A5";

// Trend colours: rise, fall and flat.
inline constexpr const wchar_t* kGrowColor = L"Grow_Color";
inline constexpr const wchar_t* kDefaultGrowColor = L"#FF5C5C";
inline constexpr const wchar_t* kDropColor = L"Drop_Color";
inline constexpr const wchar_t* kDefaultDropColor = L"#39E365";
inline constexpr const wchar_t* kEqualColor = L"Equal_Color";
inline constexpr const wchar_t* kDefaultEqualColor = L"#C8C8C8";
// Zero prices and empty premium rates.
inline constexpr const wchar_t* kGreyColor = L"#A5A5A5";

// Hints are suppressed only when this item is exactly "false".
inline constexpr const wchar_t* kShowTips = L"DisplaySet_Is_Show_Tips";

// Broadcasts the boards hear.
inline constexpr const wchar_t* kSettingChange = L"/quotation-board/seetting-change";
inline constexpr const wchar_t* kClearQuote = L"/quotation-board/clear-quote";
inline constexpr const wchar_t* kQuoteSave = L"/route-table/quote-save";
inline constexpr const wchar_t* kAvgBidTableChange = L"/quotation-board/avgbidtable-change";

// Commands from the main form.
inline constexpr const wchar_t* kOrderListChange = L"/subscribe-type-checkbox-order-list/change";
inline constexpr const wchar_t* kStepTradeChange = L"/subscribe-type-checkbox-step-trade/change";
inline constexpr const wchar_t* kLoginStatusChange = L"/bottom-menu/login-status-change";
inline constexpr const wchar_t* kSendClearBoard = L"/send-clear-board";
inline constexpr const wchar_t* kShowConverted = L"/is-show-converted";
inline constexpr const wchar_t* kChangeStockName = L"/change-stock-name";

// What the boards send.
inline constexpr const wchar_t* kSendSetFocus = L"/send-set-focus";
inline constexpr const wchar_t* kFocusIn = L"/market-quota-board/focus-in";
inline constexpr const wchar_t* kLastPrice = L"/main-form/last-price";

// The market backend the boards use.
inline constexpr const wchar_t* kMarketBackend = L"backend.market.dorn";

}  // namespace norvane::tessel::test::quoteboard
