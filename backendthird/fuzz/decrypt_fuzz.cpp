// Fuzz target of the decryption path: arbitrary bytes stand as "local-storage-gen" and as
// "configen.json" while a guard of each name is made and ends. A guard that decrypts must hand back
// the same ciphertext (CBC with one IV re-encrypts a valid plain text to the bytes it came from); one
// that throws must leave no plain file; neither may leave a temporary behind.

#include "backendthird/FileEncrypter.h"
#include "hearthkit/hearthkit.h"

#include <cryptopp/cryptlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// The home folder of every run, removed when the fuzzer exits.
class Home {
public:
    Home()
        : path_(std::filesystem::temp_directory_path() / ("backendthird-decrypt-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_ / "Resources" / "config");
        hearthkit::SetHomePath(path_);
    }
    ~Home()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path Resources() const { return path_ / "Resources"; }

private:
    std::filesystem::path path_;
};

std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void Guard(const std::string& name, const std::filesystem::path& folder, const std::filesystem::path& plain,
           const std::filesystem::path& encrypted, const std::string& bytes)
{
    Write(encrypted, bytes);
    bool decrypted = false;
    try {
        FileEncrypter guard(name);
        decrypted = true;
        if (!std::filesystem::exists(plain)) {
            Fail("a guard that decrypted has no plain file");
        }
    } catch (const CryptoPP::Exception&) {
    }
    if (std::filesystem::exists(plain)) {
        Fail(decrypted ? "the plain file outlived its guard" : "a failed decryption left a plain file");
    }
    if (Read(encrypted) != bytes) {
        Fail("the encrypted file changed");
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".tmp") {
            Fail("a temporary file was left");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Home home;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path resources = home.Resources();
    Guard("local-storage", resources, resources / "local-storage", resources / "local-storage-gen", bytes);
    Guard("", resources / "config", resources / "config" / "config.json", resources / "config" / "configen.json", bytes);
    return 0;
}
