// local-storage-writer FOLDER ROUND
// Sets and flushes the local storage of the program folder FOLDER as the program does, in a loop that
// only a signal ends: rounds ROUND, ROUND + 1, ... each read the configuration through its guard, set
// every key, then flush while the storage lies in clear, its guard encrypting it back when it ends.
// Writes "ready" once loaded and each round's number once it is flushed, a line each; a configuration
// that does not read whole ends the writer with 1.

#include "LocalStorageKillWriter.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "hearthkit/hearthkit.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool ConfigReadsWhole(const std::string& folder)
{
    const FileEncrypter guard;
    std::ifstream file(folder + "/Resources/config/config.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {}) == backendthird::test::KillWriterConfig();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: local-storage-writer FOLDER ROUND\n", stderr);
        return 2;
    }
    using norvane::tessel::ResourceLoader;
    ResourceLoader::CreateInstance();
    ResourceLoader::GetInstance()->SetBaseUrl(norvane::tessel::Utility::ConvertString(argv[1]) + L"/");
    hearthkit::SetHomePath(argv[1]);
    const auto service = norvane::tessel::dataservice::DataService::GetInstance();
    {
        const FileEncrypter guard("local-storage");
        service->Init();
    }
    std::puts("ready");
    std::fflush(stdout);
    for (long round = std::strtol(argv[2], nullptr, 10);; ++round) {
        if (!ConfigReadsWhole(argv[1])) {
            std::fputs("local-storage-writer: config.json does not read whole\n", stderr);
            return 1;
        }
        for (int key = 0; key < backendthird::test::kKillWriterKeys; ++key) {
            service->SetLocalStorageItem(backendthird::test::KillWriterKey(key),
                                         backendthird::test::KillWriterValue(key, round));
        }
        {
            const FileEncrypter guard("local-storage");
            service->FlushLocalStorage();
        }
        std::printf("%ld\n", round);
        std::fflush(stdout);
    }
}
