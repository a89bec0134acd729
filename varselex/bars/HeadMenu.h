#pragma once

#include "dataservice/service/CodeTableItem.h"
#include "dataservice/service/MarketBackend.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// The code related to a code in the bond reference cache: a bond's stock, or a stock's bond (of
// several, the one the list names last, as on the quote boards); empty when the cache relates it to
// nothing. Page thread.
std::wstring GetRelationCode(const std::wstring& code);

// The main form's top bar ("head-menu"): a code search box whose drop-down lists the code table's
// matches while the user types and the recent choices on an empty box, the snapshot gear title, and the
// list of subscribed codes. A chosen code goes to the page code as a "/quick-macro/code-change" request
// for a quote board, within the board limit and with its linked stock or bond; the list follows the
// page's broadcasts. Window thread only.
class HeadMenu : public dom::HtmlCustomElement {
public:
    HeadMenu(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);
    ~HeadMenu() override;

    // The element of the tag with the shared sheet, its own sheet and its template.
    static ObjectLocalPtr<dom::HtmlCustomElement> CreateInstance(const std::wstring& tag);

    ObjectLocalPtr<dom::Element> CloneElement() const override;

    // Rebuilds the drop-down from the box's text (matches) or, on an empty box, the search history
    // (unless skipHistory), and opens it under the box.
    void ShowFuzzySearchResult(bool skipHistory);
    // Asks for a board of the code ("SH" or "SZ"), applying the authentication state, the board limit
    // and the linked stock/bond mode.
    void SubscribeCode(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                       bool registration);
    // Adds the code's row and key and sends the request, unless a board shows it already. The source
    // "change-code-type" asks to replace the focused board's code, "no-emit-sub-signal" sends nothing.
    // Returns an empty text.
    std::wstring RequestCodeChange(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                                   const std::wstring& registration, const std::wstring& source);
    // Selects the code's list row and focuses its board, scrolling it into view.
    void FocusBoard(const std::wstring& market, const std::wstring& code);
    // "bond" for a code table entry beginning with 11, 12 or 13, "stock" for another, empty when the
    // table does not hold exactly one match.
    std::wstring GetCodeKind(const std::wstring& code);
    // The page's broadcasts that keep the list in step with the boards.
    void OnBroadcast(const std::wstring& uri, const std::wstring& parameter);
    void ShowSnapshotGearTitle();

protected:
    void OnConnected() override;

private:
    using EventHandle = ObjectLocalPtr<dom::Event>;

    // A code table entry as the requests take it.
    struct Entry {
        std::wstring code;
        std::wstring name;
        std::wstring market;
        std::wstring registration;
    };

    void Initialize();
    void InitTemplate();
    void RestoreSubscriptions();

    // The drop-down.
    void CloseDropDown();
    void AppendItem(const dataservice::CodeTableItem& item);
    Query ItemRows() const;
    Query SelectedItem() const;
    void SelectItem(Query row);
    void StoreSelection(const Query& row);

    // The handlers of the search box and the drop-down.
    void OnSearchMouseDown(const EventHandle& event);
    void OnSearchInput(const EventHandle& event);
    void OnSearchEnter(const EventHandle& event);
    // The arrow keys move the selection in the drop-down, Escape closes it.
    void OnSearchListKey(const EventHandle& event);
    void OnResultClick(const EventHandle& event);
    void OnResultDblClick(const EventHandle& event);
    void OnClearHistoryClick(const EventHandle& event);
    void OnClearStoredHistoryClick(const EventHandle& event);
    void OnListRowClick(const EventHandle& event);
    // A search made while the code table was loading found nothing: once a load has ended, the text in
    // the box is searched again.
    void OnCodeTableLoaded(const std::shared_ptr<dataservice::ConnectResponseInfo>& event);

    // The subscription list and the boards.
    void ApplyLimit(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                    const std::wstring& registration, int boards);
    Entry LookUp(const std::wstring& code, const std::wstring& market);
    Query Boards() const;
    Query ListRows() const;
    Query MakeListRow(const std::wstring& market, const std::wstring& code) const;
    void SelectListRow(const std::wstring& market, const std::wstring& code);
    void FocusBoards(const std::wstring& market, const std::wstring& code);
    bool IsSubscribed(const std::wstring& key) const;
    void EraseKey(const std::wstring& key);
    void Hint(const std::wstring& text);

    // The class-wide market backend, chosen by every construction; locked at each use.
    static std::weak_ptr<dataservice::MarketBackend> marketBackend_;

    Query searchInput_;
    Query dropDown_;
    Query optionsList_;
    Query itemTemplate_;
    Query clearHistoryButton_;
    Query rowTemplate_;
    Query subscriptionList_;
    std::vector<std::wstring> subscribedKeys_;
    bool searchOpened_ = false;
    std::wstring lastSearchText_;
    bool authServerConnected_ = true;
    std::wstring selectedCode_;
    std::wstring selectedName_;
    std::wstring selectedMarket_;
    std::wstring selectedRegistration_;
};

}  // namespace norvane::tessel::test
