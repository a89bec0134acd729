/*
 * Builds keys, values and configuration purely from numbers, so separate processes can compute the
 * same data.
 */
#include "LocalStorageKillWriter.h"

namespace backendthird::test {

std::wstring KillWriterKey(int key)
{
    return L"key-" + std::to_wstring(key);
}

std::wstring KillWriterValue(int key, long round)
{
    // Key 3 in round 2 gives "2:" and (14 + 39) % 97 = 53 characters; the leading round number can
    // be parsed back.
    return std::to_wstring(round) + L":" + std::wstring(static_cast<std::size_t>((round * 7 + key * 13) % 97), L'\u503C');
}

std::string KillWriterConfig()
{
    std::string config = "{\"servers\":[";
    for (int server = 0; server < 4000; ++server) {
        config += (server == 0 ? "" : ",") + std::string("{\"host\":\"127.0.0.1\",\"port\":") + std::to_string(server) + "}";
    }
    return config + "]}";
}

}  // namespace backendthird::test
