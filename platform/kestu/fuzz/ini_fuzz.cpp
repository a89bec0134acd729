// Configuration::load over arbitrary bytes; then, for a fixed section and one named by the input,
// a write, a save and a load again, which must give back the written value and keep the rest.

#include <kestu/Configuration.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// In memory where there is a memory file system: replacing a file on disk flushes it.
const std::string path =
    (std::filesystem::is_directory("/dev/shm") ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
    "/standins-ini-" + std::to_string(getpid()) + ".ini";

void removeFile() {
    std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool removedAtExit = std::atexit(removeFile) == 0;
    static_cast<void>(removedAtExit);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    kestu::Configuration config(path, false);
    config.load();
    const std::string server = config.read("Global", "serverIP");
    config.readInt("Global", "switchDornservice", 0);

    const std::string value = "value \xC1\xAC";
    const std::string named(reinterpret_cast<const char*>(data), size < 4 ? size : 4);
    for (const std::string& section : {std::string("proxy"), named}) {
        kestu::Configuration changed(path);
        changed.load();
        const bool hadProxy = changed.hasSection("proxy");
        if (!changed.write(section, "fuzz", value)) {
            continue;  // a name the format cannot hold
        }
        if (!changed.save()) {
            std::abort();
        }
        kestu::Configuration reloaded(path);
        if (!reloaded.load() || reloaded.read(section, "fuzz") != value || reloaded.read("Global", "serverIP") != server ||
            reloaded.hasSection("proxy") != (hadProxy || section == "proxy")) {
            std::abort();
        }
    }
    return 0;
}
