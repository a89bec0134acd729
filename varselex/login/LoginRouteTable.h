#pragma once

#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/ui/Table.h"

#include <map>
#include <string>

namespace norvane::tessel::test {

// One quote server of a site's list, the texts in UTF-8; speed is the probe's result, empty when not probed.
struct RouteServer {
    std::string host;
    std::string port;
    std::string name;
    std::string speed;
};

// The route table "login-route-table": the quote servers of the Shanghai and Shenzhen level-2 sites in
// two virtual tables, each with its measured connect time and the server in use marked; the user picks
// one per site, and a save that the host page asks for switches the market backend to the picked ones.
// Window thread only; the probes run on it, synchronously.
class LoginRouteTable : public dom::HtmlCustomElement {
public:
    // The element of the tag, with its style and template read afresh.
    static ObjectLocalPtr<dom::HtmlCustomElement> CreateInstance(const std::wstring& tag);

    LoginRouteTable(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);
    ~LoginRouteTable() override;

    ObjectLocalPtr<dom::Element> CloneElement() const override;

    // The servers of both sites from the market backend, "SH_L2" ones first, each probed unless noProbe.
    // A malformed entry empties the whole result.
    std::multimap<std::string, RouteServer> GetTheNetSpeedsList(bool noProbe);
    // Reads and probes the lists, then stores the site's one in local storage.
    void LoadQuoteSHTable();
    void LoadQuoteSZTable();
    // The row of the server in use; the site's server count when it is not listed.
    int DefaultSelectRowNumSH();
    int DefaultSelectRowNumSZ();

protected:
    void OnConnected() override;
    void OnDisconnected() override;
    void OnSizeChanged() override;
    void OnCall(const std::wstring& uri, const std::wstring& param, const Reply& reply) override;

private:
    // The state of one site's table; the two tables are twins.
    struct Side {
        Side(const char* site, const wchar_t* storageKey, const wchar_t* listKey, const wchar_t* nameSelector)
            : site(site), storageKey(storageKey), listKey(listKey), nameSelector(nameSelector)
        {
        }

        const char* site;
        const wchar_t* storageKey;
        const wchar_t* listKey;
        const wchar_t* nameSelector;
        Query frame;
        ui::Table table;
        int selectedRow = 0;
        int serverCount = 4;
        std::wstring host;
        std::wstring port;
        std::wstring speedState;
        std::wstring siteKey;
        bool emptyRowClicked = false;
        bool testRunning = false;
    };

    int DefaultSelectRowNum(Side& side);
    void LoadQuoteTable(Side& side);
    void LoadAllTables();
    void BuildTables();
    void BuildTable(Side& side, const std::wstring& frameSelector);
    void BindSpeedTestButton(Side& side, const std::wstring& selector);
    void UpdateRow(Side& side, int row, Query& rowElement);
    void OnRowClick(Side& side, const ObjectLocalPtr<dom::Event>& event);
    void OnSpeedTestClick(Side& side);
    void ApplyRowState(Side& side);
    void PostRowStateTasks();
    void Save(const std::wstring& caller);

    Side sh_{"SH_L2", L"ServerListInfoSH", L"/serverlistSH", L".name-value"};
    Side sz_{"SZ_L2", L"ServerListInfoSZ", L"/serverlistSZ", L".name-value-sz"};
};

}  // namespace norvane::tessel::test
