#pragma once

#include "dataservice/service/MarketBackend.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <memory>
#include <string>

// The market backend of the data service; a missing one is logged as the calling function's line.
#define MAIN_FORM_MARKET_BACKEND() ::norvane::tessel::test::mainform::MarketBackend(__PRETTY_FUNCTION__, __LINE__)

// What the main form's handlers share.
namespace norvane::tessel::test::mainform {

inline constexpr const wchar_t* kMarketBackendId = L"backend.market.dorn";
inline constexpr const wchar_t* kLoginBackendId = L"backend.login.dorn";
inline constexpr const wchar_t* kBoardTag = L"market-quotation-board";
inline constexpr const wchar_t* kBoardClass = L".market-quotation-board";
inline constexpr const wchar_t* kAddFrame = L".market-quotation-board-add-frame";
inline constexpr const wchar_t* kAddSelected = L"market-quotation-board-add-selected";

// The local-storage item, "" when absent.
std::wstring LocalItem(const std::wstring& key);
// Hints are off only while "DisplaySet_Is_Show_Tips" is exactly "false".
bool HintsShown();
std::shared_ptr<dataservice::MarketBackend> MarketBackend(const char* prettyFunction, int line);
// The first six characters: a "param-key"'s code.
std::wstring FirstSix(const std::wstring& text);
// The boards of the page in page order.
Query Boards(const ObjectLocalPtr<dom::Document>& document);
// "true" when the code's related stock or bond is in the code table of the market.
std::wstring RelationResult(dataservice::MarketBackend& backend, const std::wstring& code, const std::wstring& market);

}  // namespace norvane::tessel::test::mainform
