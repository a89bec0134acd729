// The code table, code search, search history and commodity information.

#include "marketbackend/DornMarketBackend.h"

#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"

#include <cstring>
#include <thread>

namespace norvane::tessel::marketDORN {

namespace {

constexpr std::int32_t kShanghaiIndex = 104;
constexpr std::int32_t kShenzhenIndex = 10007;
constexpr std::size_t kMaxResults = 50;
constexpr auto kSearchPoll = std::chrono::milliseconds(10);
constexpr const char* kNoCommodityInfo = "查询代码请求SET表为空";

// Copies at most N - 1 bytes and writes no terminator, so the field must be zero-filled
// beforehand. The cut goes by bytes, not characters; names go through CopyGbkName instead.
template <std::size_t N>
void CopyField(char (&field)[N], const std::string& text)
{
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A name in GBK, cut at a character boundary so that it still decodes.
template <std::size_t N>
void CopyGbkName(char (&field)[N], const std::wstring& name)
{
    const std::string gbk = Utility::ConvertStringWidthEncoding(name, L"GBK");
    std::size_t kept = 0;
    while (kept < gbk.size()) {
        // A byte from 0x81 up leads a two-byte character. With N = 6 and three such characters,
        // kept goes 2, 4 and stops there, since 6 would exceed the 5 usable bytes.
        const std::size_t width = static_cast<unsigned char>(gbk[kept]) >= 0x81 ? 2 : 1;
        if (kept + width > N - 1) {
            break;
        }
        kept += width;
    }
    // A lead byte at the very end of the text counts as two, which puts kept one past the size;
    // the minimum takes that back.
    std::memcpy(field, gbk.data(), std::min(kept, gbk.size()));
}

// Compares the whole entry, so GetCodeTable can tell whether a history entry is out of date. The
// comparisons are bounded by the field sizes and need no terminator.
bool SameItem(const CodeTableItem& one, const CodeTableItem& other)
{
    return one.type == other.type && one.isReg == other.isReg && std::strncmp(one.market, other.market, sizeof one.market) == 0 &&
           std::strncmp(one.code, other.code, sizeof one.code) == 0 && std::strncmp(one.name, other.name, sizeof one.name) == 0;
}

// Market and code together identify an instrument; name, type and registration may change under
// the same place.
bool SamePlace(const CodeTableItem& one, const CodeTableItem& other)
{
    return std::strncmp(one.market, other.market, sizeof one.market) == 0 && std::strncmp(one.code, other.code, sizeof one.code) == 0;
}

std::shared_ptr<GetCommodityInfoResponse> NoInformation()
{
    auto response = std::make_shared<GetCommodityInfoResponse>();
    response->info.code = 1;
    response->info.message = Utility::ConvertString(std::string(kNoCommodityInfo));
    return response;
}

}  // namespace

// Works in two locked steps: first the table is emptied and marked not ready, then it is refilled.
// The vendor query runs between them without the mutex, so searches and the history are not
// blocked meanwhile. An empty answer leaves the table not ready, and searches then return nothing
// after their wait.
void DornMarketBackend::GetCodeTable()
{
    if (m_IsStopping) {
        return;
    }
    {
        const std::lock_guard lock(m_CodeTableMutex);
        m_CodeTableReady = false;
        m_CodeTable.clear();
    }
    std::map<std::string, std::vector<tolm::InstrumentDetailPtr>> stocks;
    tolm::queryStockList(stocks);
    if (stocks.empty()) {
        TESSEL_LOG(Trace) << L"DORN queryStockList() return empty.";
        return;
    }
    const std::lock_guard lock(m_CodeTableMutex);
    for (const auto& [market, details] : stocks) {
        if (market != "SH" && market != "SZ") {
            continue;
        }
        for (const tolm::InstrumentDetailPtr& detail : details) {
            double unit = 0;
            if (detail == nullptr) {
                continue;
            }
            const std::int32_t type = GetSecurityType(detail->m_strMarket, detail->m_strCode, unit);
            // These two types stay out of the table, so a search does not find them.
            if (type == kShanghaiIndex || type == kShenzhenIndex) {
                continue;
            }
            CodeTableItem item;
            CopyField(item.market, detail->m_strMarket);
            CopyField(item.code, detail->m_strCode);
            CopyGbkName(item.name, Utility::ConvertString(detail->m_strName));
            item.isReg = detail->isRegistered();
            // Keyed by code alone: a code listed in both "SH" and "SZ" has one entry with two
            // items.
            m_CodeTable[detail->m_strCode].push_back(item);
        }
    }
    TESSEL_LOG(Trace) << L"获取证券代码表完成";
    // Raised under the same lock as the refill, so a waiting search sees either no table or the
    // full one.
    m_CodeTableReady = true;
    for (CodeTableItem& history : m_SearchHistory) {
        const auto listed = m_CodeTable.find(history.code);
        if (listed == m_CodeTable.end()) {
            continue;
        }
        for (const CodeTableItem& item : listed->second) {
            // The place is compared again because the entry found by code may also hold the other
            // market's item.
            if (SamePlace(item, history) && !SameItem(item, history)) {
                history = item;
            }
        }
    }
}

// Finds the codes that begin with the keyword, in code order, and waits up to the given time for a
// table that is still loading.
std::vector<CodeTableItem> DornMarketBackend::SearchCodeTable(std::string keyword, int max, std::string market,
                                                              std::chrono::milliseconds wait)
{
    std::vector<CodeTableItem> result;
    // No table comes while disconnected or stopping, so none is waited for.
    if (keyword.empty() || m_IsStopping || !m_IsConnected) {
        return result;
    }
    // A max outside 1 to 49 means 50 results: 10 gives 10, while 0 and 200 both give 50.
    const std::size_t limit = max >= 1 && max <= 49 ? static_cast<std::size_t>(max) : kMaxResults;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::unique_lock lock(m_CodeTableMutex);
    while (!m_CodeTableReady) {
        const auto now = std::chrono::steady_clock::now();
        if (m_IsStopping || now >= deadline) {
            return result;
        }
        // The mutex is released while sleeping, since GetCodeTable needs it to fill the table. The
        // sleep ends at the deadline at the latest: with 4 ms left it lasts 4, not 10.
        lock.unlock();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kSearchPoll, deadline - now));
        lock.lock();
    }
    const std::wstring wantedMarket = Utility::ConvertString(market);
    // The map is sorted, so codes sharing a prefix lie together: "600" starts at the first key not
    // below it and ends at the first key without that prefix, such as "601000".
    for (auto entry = m_CodeTable.lower_bound(keyword); entry != m_CodeTable.end() && entry->first.starts_with(keyword); ++entry) {
        for (const CodeTableItem& item : entry->second) {
            // An empty market accepts both.
            if (!market.empty() && Utility::ConvertString(std::string(item.market)) != wantedMarket) {
                continue;
            }
            result.push_back(item);
            if (result.size() == limit) {
                return result;
            }
        }
    }
    return result;
}

// Appends an instrument unless its market and code are already kept; a repeat neither moves nor
// updates the old entry. With clear set, the other arguments are ignored.
void DornMarketBackend::AddSearchHistory(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                                         const bool& isReg, bool clear)
{
    if (clear) {
        const std::lock_guard lock(m_CodeTableMutex);
        m_SearchHistory.clear();
        return;
    }
    // The table uses "SH" and "SZ"; without this translation SamePlace would not match a history
    // entry to its table item.
    const std::wstring marketText = market == L"沪" ? L"SH" : market == L"深" ? L"SZ" : market;
    CodeTableItem item;
    CopyField(item.code, Utility::ConvertString(code));
    CopyGbkName(item.name, name);
    CopyField(item.market, Utility::ConvertString(marketText));
    item.isReg = isReg;
    const std::lock_guard lock(m_CodeTableMutex);
    for (const CodeTableItem& kept : m_SearchHistory) {
        if (SamePlace(kept, item)) {
            return;
        }
    }
    m_SearchHistory.push_back(item);
}

// Returns a copy, since GetCodeTable may rewrite the entries once the mutex is released.
std::vector<CodeTableItem> DornMarketBackend::GetSearchHistory()
{
    const std::lock_guard lock(m_CodeTableMutex);
    return m_SearchHistory;
}

// Answers on the io thread, once per requested key and at least once: three keys give three
// callbacks, a null or empty request gives one. Each answer is a fresh response carrying code 1
// and the same message.
void DornMarketBackend::GetCommodityInfo(std::shared_ptr<GetCommodityInfoRequest> request, CommodityInfoCallback callback)
{
    if (m_IsStopping || !callback) {
        return;
    }
    // The captured self keeps the backend alive until the job has run.
    QueueWork([self = shared_from_this(), request = std::move(request), callback = std::move(callback)] {
        const std::size_t keys = request != nullptr ? request->keys.size() : 0;
        for (std::size_t answer = 0; answer < std::max<std::size_t>(keys, 1); ++answer) {
            std::shared_ptr<GetCommodityInfoResponse> response = NoInformation();
            callback(response);
        }
    });
}

}  // namespace norvane::tessel::marketDORN
