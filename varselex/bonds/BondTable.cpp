/*
 * Downloads the bond list over HTTP, turns it into a map that leads from bond to stock and from
 * stock to bond, and keeps the raw answer as a file. A download empties the shared table, fetches
 * and parses without holding the table's lock, then publishes the new map and replaces the file.
 * When no usable list comes, the table stays empty and the file is left alone. Where both locks
 * are needed, the download lock is taken before the table lock.
 */
#include "varselex/bonds/BondTable.h"

#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>

namespace norvane::tessel::test {

namespace {

constexpr const char* kPath = "/new/bond/queryBondList";
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Safari/537.36";
constexpr const char* kBondFile = "./Resources/config/BondsInfo";
constexpr long kStatusOk = 200;

// Guards the table, the host and the timeout. It is held just long enough to copy or assign them,
// so readers do not wait for the network.
std::mutex g_mutex;
// One download at a time: the file and its temporary name are the same for every download.
std::mutex g_downloadMutex;
std::map<std::string, BondRelation> g_table;
std::string g_host = VARSELEX_BOND_LIST_HOST;
std::chrono::milliseconds g_timeout{5000};

// Cuts the text to the field and relies on the field being zeroed beforehand, because copy writes
// no terminator. In the 12-byte code field a code of 20 digits keeps its first 11, and the last
// byte stays NUL.
template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text)
{
    text.copy(field, N - 1);
}

BondRelation Relation(const std::string& counterpart, const char* kind, const std::string& market, double price)
{
    BondRelation relation;
    CopyText(relation.code, counterpart);
    CopyText(relation.kind, kind);
    CopyText(relation.market, market);
    relation.conversionPrice = price;
    return relation;
}

// Collects the body; a buffer that cannot grow ends the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* body)
{
    // No exception may pass through libcurl's C frames. Returning fewer bytes than were offered
    // makes libcurl fail the transfer with a write error.
    try {
        static_cast<std::string*>(body)->append(data, size * count);
        return size * count;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Why a download gave no list, on standard error and in the program's log, so that no failure reads
// as an empty list.
void Report(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    TESSEL_LOG(Error) << text;
}

// Ends the transfer once its caller is stopped; libcurl asks at least once a second.
int Progress(void* stopped, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& check = *static_cast<const std::function<bool()>*>(stopped);
    // A nonzero result makes curl_easy_perform return CURLE_ABORTED_BY_CALLBACK, which Fetch tells
    // apart from a failure.
    return check && check() ? 1 : 0;
}

// The body of a transfer that completed with status 200; nothing, reported unless stopped, when it
// failed, even part way, or the service answered anything else.
std::optional<std::string> Fetch(const std::string& host, std::chrono::milliseconds timeout,
                                 const std::function<bool()>& stopped)
{
    std::optional<std::string> body;
    curl_global_init(CURL_GLOBAL_ALL);
    if (CURL* handle = curl_easy_init()) {
        std::string received;
        const std::string url = "http://" + host + kPath;
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
        // The limit covers the whole transfer, connecting included; libcurl takes 0 as no limit.
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
        if (stopped) {
            // libcurl calls no progress function unless NOPROGRESS is switched off.
            curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Progress);
            curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &stopped);
        }
        // The call blocks until the transfer ends, so the local buffer and the caller's function
        // outlive each callback that uses them.
        const CURLcode result = curl_easy_perform(handle);
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        if (result == CURLE_ABORTED_BY_CALLBACK) {
            TESSEL_LOG(Info) << "The bond list download was stopped.";
        } else if (result != CURLE_OK) {
            // A body shorter than its Content-Length also ends up here, and the part received is
            // dropped.
            Report(std::string("curl_easy_perform() failed: ") + curl_easy_strerror(result));
        } else if (status != kStatusOk) {
            Report("The bond list service answered HTTP status " + std::to_string(status) + " (" +
                   std::to_string(received.size()) + " bytes): the bond list stays as it was.");
        } else {
            body = std::move(received);
        }
        curl_easy_cleanup(handle);
    }
    curl_global_cleanup();
    return body;
}

// The bonds of a table: each has an entry of kind "STOCK".
std::size_t BondCount(const std::map<std::string, BondRelation>& table)
{
    // Counting one kind is needed because bonds may share a stock: three bonds of one stock make
    // four entries, of which three are "STOCK". The string_view compares the text, where the bare
    // array would compare addresses.
    std::size_t bonds = 0;
    for (const auto& [code, relation] : table) {
        bonds += std::string_view(relation.kind) == "STOCK" ? 1 : 0;
    }
    return bonds;
}

// The body goes to a new file first, which then takes the old one's place whole.
void ReplaceBondFile(const std::string& body)
{
    const std::filesystem::path file(kBondFile);
    // The temporary file lies beside the old one, so the rename stays within one file system and a
    // reader finds either the old list or the new one, not a part.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        // The inner block closes the stream before the rename. If opening, writing or flushing
        // fails, the temporary file is removed and the old list remains.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(body.data(), static_cast<std::streamsize>(body.size())) || !out.flush()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return;
        }
    }
    std::error_code failure;
    std::filesystem::rename(temporary, file, failure);
    if (failure) {
        std::printf("删除文件:%s  失败\n", kBondFile);
        std::filesystem::remove(temporary, failure);
    }
}

}  // namespace

// Makes two entries per element, and a later element overwrites an earlier one with the same key.
// If bonds 110001 and 110002 both name stock 600000, each bond leads to 600000, but 600000 leads
// to 110002, the last in the list.
std::map<std::string, BondRelation> BondTable::Read(const std::string& body)
{
    const std::shared_ptr<Json> list = Json::ParseWithEncoding(body, L"");
    std::map<std::string, BondRelation> table;
    const std::uint64_t count = list->GetLength(L"");
    for (std::uint64_t index = 0; index < count; ++index) {
        const std::shared_ptr<Json> element = list->Get(static_cast<int>(index));
        if (element == nullptr) {
            continue;
        }
        const std::string bond = Utility::ConvertString(element->GetString(L"/bondCode", L""));
        const std::string stock = Utility::ConvertString(element->GetString(L"/secCode", L""));
        // Any other market text, a missing one included, counts as "SZ".
        const std::string market = element->GetString(L"/market", L"") == L"上交所" ? "SH" : "SZ";
        const double price = element->GetDouble(L"/conversionPrice", 0);
        table[bond] = Relation(stock, "STOCK", market, price);
        table[stock] = Relation(bond, "BOND", market, price);
    }
    return table;
}

void BondTable::Download()
{
    Download({});
}

void BondTable::Download(const std::function<bool()>& stopped)
{
    // Held to the end, so a second caller waits and then makes a download of its own.
    const std::lock_guard download(g_downloadMutex);
    std::string host;
    std::chrono::milliseconds timeout{};
    {
        const std::lock_guard lock(g_mutex);
        // From here until the new map is published, readers see an empty table; after a failure it
        // remains empty, which is the state BondListRetry looks for.
        g_table.clear();
        host = g_host;
        timeout = g_timeout;
    }
    const std::optional<std::string> body = Fetch(host, timeout, stopped);
    if (!body) {
        return;
    }
    const std::map<std::string, BondRelation> table = Read(*body);
    if (table.empty()) {
        // The body is parsed again just to choose the message: an array without usable bonds, or
        // something that is no array.
        const bool list = Json::ParseWithEncoding(*body, L"")->IsArray(L"");
        Report(list ? std::string("The bond list service answered an empty bond list: the bond list stays as it was.")
                    : "The bond list answer of " + std::to_string(body->size()) +
                          " bytes is no bond list: the bond list stays as it was.");
        return;
    }
    {
        // The map was built aside, so readers see it complete or not at all.
        const std::lock_guard lock(g_mutex);
        g_table = table;
    }
    ReplaceBondFile(*body);
    TESSEL_LOG(Info) << "The bond list arrived: " << BondCount(table) << " bonds.";
}

void BondTable::Clear()
{
    const std::lock_guard lock(g_mutex);
    g_table.clear();
}

bool BondTable::Empty()
{
    const std::lock_guard lock(g_mutex);
    return g_table.empty();
}

std::map<std::string, BondRelation> BondTable::Entries()
{
    const std::lock_guard lock(g_mutex);
    // Returns a copy, which the caller can walk without the lock while a download changes the
    // table.
    return g_table;
}

void BondTable::SetServiceHost(const std::string& hostPort)
{
    const std::lock_guard lock(g_mutex);
    g_host = hostPort;
}

std::string BondTable::GetServiceHost()
{
    const std::lock_guard lock(g_mutex);
    return g_host;
}

void BondTable::SetTimeout(std::chrono::milliseconds timeout)
{
    const std::lock_guard lock(g_mutex);
    // Takes effect with the next download; one that has started keeps the value it copied.
    g_timeout = timeout;
}

}  // namespace norvane::tessel::test
