/*
 * Shows the quote servers of two sites in two tables with the speed measured for each, and hands
 * the chosen ones to the market backend on request. GetTheNetSpeedsList reads and probes the
 * backend's list, LoadQuoteTable writes the result to local storage as JSON, and UpdateRow paints
 * from that storage, not from the probe. Painting also feeds saving: UpdateRow copies the address
 * of the selected row into its Side, and Save reads it there. Loading therefore has to come before
 * the repaint, and the repaint before a save.
 */
#include "varselex/login/LoginRouteTable.h"

#include "backendthird/Tcping.h"
#include "dataservice/service/DataService.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/login/LocalStorageFlush.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

namespace norvane::tessel::test {

namespace {

constexpr wchar_t kCommonStyle[] = L"/tessel/ui/common.css";
constexpr wchar_t kStyle[] = L"/client/custom-element/login-route-table.css";
constexpr wchar_t kTemplate[] = L"/client/custom-element/login-route-table.html";
constexpr wchar_t kTimeout[] = L"超时";
constexpr int kHeaderHeight = 35;
constexpr int kRowHeight = 40;
// The tables show at least this many rows, empty ones below the servers.
constexpr int kMinimumRows = 4;
// The probe of one server: attempts, the time-out of each in ms, the pause between them in s.
constexpr int kProbeCount = 3;
// The probe holds its caller until it returns: a server that does not answer costs up to 3 x 50 ms
// plus the pauses, so ten of them take about one and a half seconds.
constexpr int kProbeTimeoutMs = 50;
constexpr double kProbeInterval = 0.005;
// An entry is host ":" four port characters, one separator and the name.
constexpr std::size_t kPortLength = 4;
constexpr std::size_t kNameOffset = kPortLength + 1;
// The hover listeners of a row, named so that each paint replaces those of the one before.
constexpr wchar_t kHoverListener[] = L"route-table-row-hover";

// Skipped drops a single entry and the reading goes on; Malformed makes GetTheNetSpeedsList give
// up the whole list.
enum class EntryRead { Skipped, Read, Malformed };

// One entry of a site's server list: host ":" port "_" name, in UTF-8.
EntryRead ReadEntry(const std::string& entry, RouteServer& server)
{
    if (entry.empty() || entry.find('_') == std::string::npos) {
        return EntryRead::Skipped;
    }
    const std::size_t colon = entry.find(':');
    const std::size_t rest = colon == std::string::npos ? 0 : colon + 1;
    // rest is at most the size, so the subtraction cannot wrap. In quote1:7709_Alpha the colon is
    // at 6 and rest is 7, which gives the port 7709 from 7 and the name Alpha from 12. quote1:80_A
    // leaves 4 characters after the colon, fewer than 5, and is malformed.
    if (entry.size() - rest < kNameOffset) {
        return EntryRead::Malformed;
    }
    server.host = entry.substr(0, colon);
    server.port = entry.substr(rest, kPortLength);
    server.name = entry.substr(rest + kNameOffset);
    return EntryRead::Read;
}

// The number the port begins with; none when it does not begin with a digit.
std::optional<int> LeadingNumber(const std::string& port)
{
    // from_chars would accept a leading minus sign, so the first character has to be a digit.
    // After that, reading stops at the first other character: 77a9 gives 77. Four characters
    // cannot overflow an int.
    if (port.empty() || !std::isdigit(static_cast<unsigned char>(port.front()))) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(port.data(), port.data() + port.size(), value);
    return value;
}

// The probe answers a one-character code from "0" to "5" when no attempt connected.
bool IsFailureCode(const std::wstring& speed)
{
    return speed.size() == 1 && speed[0] >= L'0' && speed[0] <= L'5';
}

std::wstring SpeedText(const std::wstring& speed)
{
    return IsFailureCode(speed) ? std::wstring(kTimeout) : speed;
}

std::shared_ptr<dataservice::MarketBackend> MarketBackend()
{
    std::shared_ptr<dataservice::MarketBackend> market =
        dataservice::GetDataService()->GetMarketBackend(L"backend.market.dorn", L"");
    if (market == nullptr) {
        TESSEL_LOG(Trace) << L"ptrDornMarketbackEnd is empty!";
    }
    return market;
}

std::wstring Wide(const std::string& text)
{
    return Utility::ConvertString(text);
}

}  // namespace

ObjectLocalPtr<dom::HtmlCustomElement> LoginRouteTable::CreateInstance(const std::wstring& tag)
{
    // The element's own rules follow the common ones, so they win where both have the same
    // specificity.
    std::wstring style = Utility::LoadTextFile(kCommonStyle) + Utility::LoadTextFile(kStyle);
    std::wstring markup = Utility::LoadTextFile(kTemplate);
    return ObjectLocalPtr<dom::HtmlCustomElement>(new LoginRouteTable(tag, style, markup));
}

LoginRouteTable::LoginRouteTable(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false)
{
}

LoginRouteTable::~LoginRouteTable() = default;

ObjectLocalPtr<dom::Element> LoginRouteTable::CloneElement() const
{
    return ObjectLocalPtr<dom::Element>(new LoginRouteTable(GetNodeName(), GetStyleString(), GetTemplateString()));
}

// Returns the servers of both sites keyed by site and, as a side effect, counts them into each
// Side's serverCount. With noProbe the speeds are left unset, for callers that need only the order
// of the rows.
std::multimap<std::string, RouteServer> LoginRouteTable::GetTheNetSpeedsList(bool noProbe)
{
    const std::shared_ptr<dataservice::MarketBackend> market = MarketBackend();
    if (market == nullptr) {
        return {};
    }
    // A multimap keeps entries of equal key in the order of insertion, so the n-th server of a
    // site here is also the n-th in the stored list and in the table. DefaultSelectRowNum counts
    // on this.
    std::multimap<std::string, RouteServer> servers;
    for (const auto& [site, entries] : market->GetAvailableServerList()) {
        Side* side = site == sh_.site ? &sh_ : site == sz_.site ? &sz_ : nullptr;
        if (side == nullptr) {
            continue;
        }
        side->serverCount = 0;
        for (const std::string& entry : entries) {
            RouteServer server;
            const EntryRead read = ReadEntry(entry, server);
            if (read == EntryRead::Skipped) {
                continue;
            }
            if (read == EntryRead::Malformed) {
                return {};
            }
            if (!noProbe) {
                const std::optional<int> port = LeadingNumber(server.port);
                if (!port) {
                    return {};
                }
                server.speed = Tcping(server.host.c_str(), *port, kProbeCount, kProbeTimeoutMs, kProbeInterval);
            }
            servers.emplace(site, std::move(server));
            ++side->serverCount;
        }
    }
    return servers;
}

void LoginRouteTable::LoadQuoteSHTable()
{
    LoadQuoteTable(sh_);
}

void LoginRouteTable::LoadQuoteSZTable()
{
    LoadQuoteTable(sz_);
}

void LoginRouteTable::LoadQuoteTable(Side& side)
{
    const std::shared_ptr<Json> document = Json::Create();
    // The array is created before the servers are known, so a site without servers is stored as an
    // empty list, which UpdateRow paints as blank rows. With no market backend the method returns
    // before the write, and the list stored earlier stays.
    document->SetArray(side.listKey);
    if (MarketBackend() == nullptr) {
        return;
    }
    const auto servers = GetTheNetSpeedsList(false);
    const auto [first, last] = servers.equal_range(side.site);
    for (auto it = first; it != last; ++it) {
        const std::shared_ptr<Json> item = document->Get(side.listKey)->PushBackObject();
        item->Set(L"/market", Wide(it->first));
        item->Set(L"/ip", Wide(it->second.host));
        item->Set(L"/name", Wide(it->second.name));
        item->Set(L"/port", Wide(it->second.port));
        item->Set(L"/speed", Wide(it->second.speed));
    }
    dataservice::GetDataService()->SetLocalStorageItem(side.storageKey, document->Stringify(false));
    FlushLocalStorageInClear();
}

void LoginRouteTable::LoadAllTables()
{
    LoadQuoteSZTable();
    LoadQuoteSHTable();
}

int LoginRouteTable::DefaultSelectRowNumSH()
{
    return DefaultSelectRowNum(sh_);
}

int LoginRouteTable::DefaultSelectRowNumSZ()
{
    return DefaultSelectRowNum(sz_);
}

// Finds the row of the server in use by comparing host, port and a final underscore with the
// backend's status, kept under 0_ and the site: quote1 with port 7709 has to read quote1:7709_
// there. Without a match the result is the number of servers: with 2 servers it is 2, a blank row,
// which UpdateRow does not mark as chosen.
int LoginRouteTable::DefaultSelectRowNum(Side& side)
{
    const std::shared_ptr<dataservice::MarketBackend> market = MarketBackend();
    if (market == nullptr) {
        return 0;
    }
    const std::map<std::string, std::string> status = market->GetCurrentConnectionStatus();
    const auto inUse = status.find(std::string("0_") + side.site);
    const std::string current = inUse != status.end() ? inUse->second : std::string();
    const auto servers = GetTheNetSpeedsList(true);
    const auto [first, last] = servers.equal_range(side.site);
    int row = 0;
    for (auto it = first; it != last; ++it, ++row) {
        if (it->second.host + ":" + it->second.port + "_" == current) {
            return row;
        }
    }
    return row;
}

void LoginRouteTable::OnConnected()
{
    sh_.selectedRow = DefaultSelectRowNumSH();
    sz_.selectedRow = DefaultSelectRowNumSZ();
    // Loading waits for the probe of each server, so it is posted instead of holding up the
    // connection of the element.
    Post([this] { LoadAllTables(); }, false);
    // A later connect only refreshes the selection and the data; building again would append the
    // template and bind the handlers twice.
    if (!IsInitialized()) {
        GetShadowRoot().Append(GetTemplate());
        BuildTables();
        BindSpeedTestButton(sh_, L".test-speed-button");
        BindSpeedTestButton(sz_, L".test-speed-sz-button");
        // Presses inside the tables must not start a window drag.
        GetShadowRoot().MouseDown(
            [this](ObjectLocalPtr<dom::Event>) { NativeCall(L"", L"drag-invalidation", Reply()); }, true, GetUuid());
    }
    PostRowStateTasks();
}

void LoginRouteTable::OnDisconnected()
{
    FlushLocalStorageInClear();
}

void LoginRouteTable::OnSizeChanged()
{
    sh_.table.Resize();
}

void LoginRouteTable::OnCall(const std::wstring& uri, const std::wstring& param, const Reply&)
{
    if (uri == L"/send-route-table-save") {
        Save(param);
    }
}

void LoginRouteTable::BuildTables()
{
    BuildTable(sh_, L".route-table");
    BuildTable(sz_, L".route-table-sz");
}

// The template has to be in the shadow root by now, since the frame is looked up there. The
// callbacks hold side by reference, so it has to be one of the element's own two sides and not a
// temporary.
void LoginRouteTable::BuildTable(Side& side, const std::wstring& frameSelector)
{
    side.frame = GetShadowRoot().Find(frameSelector);
    side.table.Attach(side.frame);
    side.table.Build(GetDocument(), kHeaderHeight, kRowHeight, 0, 0, false, false)
        .RowClick([this, &side](ObjectLocalPtr<dom::Event> event) { OnRowClick(side, event); })
        .UpdateRow([this, &side](int row, Query& rowElement) { UpdateRow(side, row, rowElement); });
}

void LoginRouteTable::BindSpeedTestButton(Side& side, const std::wstring& selector)
{
    // The handlers reach the button through the event: a button holding handlers that hold it would never be freed.
    const auto release = [](ObjectLocalPtr<dom::Event> event) {
        Query(event->GetCurrentTarget()).RemoveClass(L"test-speed-btn-clicked");
    };
    GetShadowRoot()
        .Find(selector)
        .Click([this, &side](ObjectLocalPtr<dom::Event>) { OnSpeedTestClick(side); })
        .MouseDown([](ObjectLocalPtr<dom::Event> event) {
            Query(event->GetCurrentTarget()).AddClass(L"test-speed-btn-clicked");
        })
        .MouseUp(release)
        .MouseLeave(release);
}

// Fills one row from the stored list: cell 0 holds the name and the address, cell 1 the speed,
// cell 2 the two marks. The row may have shown another server or none before, so once a list is
// found each path sets both marks afresh.
void LoginRouteTable::UpdateRow(Side& side, int row, Query& rowElement)
{
    Query cells = rowElement.Children();
    rowElement.MouseEnter([cells](ObjectLocalPtr<dom::Event>) mutable { cells.AddClass(L"table-row-hover"); }, false,
                          kHoverListener);
    rowElement.MouseLeave([cells](ObjectLocalPtr<dom::Event>) mutable { cells.RemoveClass(L"table-row-hover"); }, false,
                          kHoverListener);

    const std::shared_ptr<Json> stored =
        Json::Parse(dataservice::GetDataService()->GetLocalStorageItem(side.storageKey));
    if (!stored->IsArray(side.listKey)) {
        return;
    }
    const std::shared_ptr<Json> list = stored->Get(side.listKey);
    const int length = static_cast<int>(list->GetLength(L""));
    Query nameCell = cells.Eq(0).Children();
    Query speedCell = cells.Eq(1);
    Query yes = cells.Eq(2).Find(L".yes");
    Query noSelect = cells.Eq(2).Find(L".no-select");
    if (row >= length) {
        // An empty row: its marks are hidden, not removed, so that it can show them once it holds a server.
        nameCell.Eq(0).Text(L"");
        nameCell.Eq(1).Text(L"");
        speedCell.Text(L"");
        yes.Hide();
        noSelect.Hide();
        rowElement.RemoveClass(L"table-row-active");
        return;
    }
    const std::shared_ptr<Json> item = list->Get(row);
    const bool ofSite = item->GetString(L"/market", L"") == Wide(side.site);
    const std::wstring speed = item->GetString(L"/speed", L"");
    if (ofSite) {
        nameCell.Eq(0).Text(item->GetString(L"/name", L""));
        nameCell.Eq(1).Text(item->GetString(L"/ip", L"") + L":" + item->GetString(L"/port", L""));
        if (!speed.empty()) {
            speedCell.Text(SpeedText(speed));
        }
    }
    // The selected row's address is kept for Save, which does not read the list itself. A speed
    // that is a failure code sets speedState to the time-out text, and Save then passes this side
    // over.
    if (ofSite && !nameCell.Eq(0).Text().empty() && row == side.selectedRow) {
        side.port = item->GetString(L"/port", L"");
        side.host = item->GetString(L"/ip", L"");
        side.siteKey = item->GetString(L"/market", L"");
        if (!speed.empty()) {
            side.speedState = IsFailureCode(speed) ? std::wstring(kTimeout) : std::wstring();
        }
        yes.Show();
        noSelect.Hide();
        rowElement.AddClass(L"table-row-active");
    } else {
        yes.Hide();
        noSelect.Show();
        rowElement.RemoveClass(L"table-row-active");
    }
}

void LoginRouteTable::OnRowClick(Side& side, const ObjectLocalPtr<dom::Event>& event)
{
    const Query row = Query(event->GetCurrentTarget()).Closest(L".tessel-ui-table-row");
    const int index = row.Data(L"tessel-ui-table-row-index").GetInt();
    // A click selects only a row that shows a name and is not selected yet. A click on a row with
    // a blank .index-value sets emptyRowClicked instead, and the next accepted click then also
    // invalidates the row selected before, whose number is kept in old because selectedRow is
    // already overwritten.
    if (!row.Find(side.nameSelector).Children().Eq(0).Text().empty() && index != side.selectedRow) {
        const int old = side.selectedRow;
        side.selectedRow = index;
        side.table.Resize();
        if (side.emptyRowClicked) {
            side.table.InvalidateRow(old);
            side.emptyRowClicked = false;
        }
    } else if (row.Find(L".index-value").Text().empty()) {
        side.emptyRowClicked = true;
    }
}

void LoginRouteTable::OnSpeedTestClick(Side& side)
{
    if (side.testRunning) {
        return;
    }
    side.testRunning = true;
    // The test starts again from the server in use, so a row that was clicked but not saved loses
    // its selection.
    side.selectedRow = DefaultSelectRowNum(side);
    LoadQuoteTable(side);
    Post([this, &side] { ApplyRowState(side); }, false);
    side.testRunning = false;
}

void LoginRouteTable::ApplyRowState(Side& side)
{
    // The count is set before the selected index, so that the index is applied to a table that
    // already has its rows. 2 servers give 4 rows, 7 give 7.
    side.table.SetRowCount(std::max(side.serverCount, kMinimumRows));
    side.table.SetSelectedRowIndex(side.selectedRow);
    side.table.Resize();
}

void LoginRouteTable::PostRowStateTasks()
{
    Post([this] { ApplyRowState(sh_); }, false);
    Post([this] { ApplyRowState(sz_); }, false);
}

void LoginRouteTable::Save(const std::wstring& caller)
{
    const std::shared_ptr<dataservice::MarketBackend> market = MarketBackend();
    if (market == nullptr) {
        return;
    }
    // A side whose chosen server timed out is not switched, while the other side still can be.
    for (const Side* side : {&sh_, &sz_}) {
        // A side never painted as chosen has no server to switch to.
        const bool chosen = !side->host.empty() && !side->port.empty() && !side->siteKey.empty();
        if (chosen && side->speedState != kTimeout) {
            market->ChangeServer(side->host + L":" + side->port, side->siteKey);
        }
    }
    // The message goes out for this caller even when neither side switched its server.
    if (caller == L"MainFormScript") {
        dataservice::GetDataService()->BroadcastMessage(L"/route-table/quote-save", L"");
    }
}

}  // namespace norvane::tessel::test
