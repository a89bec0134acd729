// Writes the seed corpus of the decryption fuzz target into the folder given: encryptions of an empty
// file, a configuration and a local storage, and ciphertexts that must be refused (empty, one byte
// over a block, a block cut off, a broken padding).

#include "backendthird/FileEncrypter.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A local-storage pair of ASCII texts: each a little-endian byte length and UTF-16LE units.
std::string StoragePair(const std::string& key, const std::string& value)
{
    std::string bytes;
    for (const std::string& text : {key, value}) {
        const std::uint32_t length = static_cast<std::uint32_t>(text.size() * 2);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>(length >> shift & 0xFF));
        }
        for (const char c : text) {
            bytes += {c, '\0'};
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const auto encrypt = [&](const std::string& plain) {
        Write(folder / "plain", plain);
        FileEncryptHelper::GetInstance()->EncryptFile(folder / "plain", folder / "encrypted");
        const std::string bytes = Read(folder / "encrypted");
        std::filesystem::remove(folder / "encrypted");
        return bytes;
    };
    const std::string config = encrypt("{\"Servers\": [{\"name\": \"loopback\", \"ip\": \"127.0.0.1\", \"port\": 7709}]}");
    const std::pair<const char*, std::string> seeds[] = {
        {"empty-file", encrypt("")},
        {"config", config},
        {"local-storage", encrypt(StoragePair("TradeDateChange", "N") + StoragePair("Grow_Color", "#FF5C5C"))},
        {"no-bytes", ""},
        {"seventeen-bytes", config.substr(0, 17)},
        {"block-cut-off", config.substr(0, config.size() - 16)},
        {"broken-padding", config.substr(0, config.size() - 17) + static_cast<char>(config[config.size() - 17] ^ 0x5a) +
                               config.substr(config.size() - 16)},
    };
    for (const auto& [name, bytes] : seeds) {
        Write(folder / name, bytes);
    }
    std::printf("%zu seeds in %s\n", std::size(seeds), folder.c_str());
    return 0;
}
