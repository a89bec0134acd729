/*
 * Stateless helpers over the data service's storage and market backend and over the page. Each
 * call asks the data service or the document again, so a later call sees a later value. A missing
 * backend or document comes back as a null pointer or an empty query, which the caller has to
 * expect.
 */
#include "varselex/shell/MainFormSupport.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bars/HeadMenu.h"

namespace norvane::tessel::test::mainform {

std::wstring LocalItem(const std::wstring& key)
{
    return dataservice::GetDataService()->GetLocalStorageItem(key);
}

bool HintsShown()
{
    // An item that was not stored reads as "" and so leaves the hints on.
    return LocalItem(L"DisplaySet_Is_Show_Tips") != L"false";
}

std::shared_ptr<dataservice::MarketBackend> MarketBackend(const char* prettyFunction, int line)
{
    std::shared_ptr<dataservice::MarketBackend> backend =
        dataservice::GetDataService()->GetMarketBackend(kMarketBackendId, std::wstring());
    if (backend == nullptr) {
        LogRecord(Logger::Severity::Error, std::wstring()).Prefix(prettyFunction, line) << L"ptrDornMarketbackEnd is empty!";
    }
    return backend;
}

std::wstring FirstSix(const std::wstring& text)
{
    // Shorter text comes back whole and empty text stays empty, since substr throws only for a
    // start beyond the end.
    return text.substr(0, 6);
}

Query Boards(const ObjectLocalPtr<dom::Document>& document)
{
    return document ? Query(document, kBoardTag) : Query();
}

std::wstring RelationResult(dataservice::MarketBackend& backend, const std::wstring& code, const std::wstring& market)
{
    const std::wstring related = GetRelationCode(code);
    const bool found = !backend.SearchCodeTable(Utility::ConvertString(related), 1, Utility::ConvertString(market),
                                              dataservice::MarketBackend::kOneFrame).empty();
    return found ? L"true" : L"false";
}

}  // namespace norvane::tessel::test::mainform
