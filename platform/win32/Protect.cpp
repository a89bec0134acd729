/*
 * Seals short texts with AES-256-GCM, writes them as Base64 and opens them again, under a key kept
 * in a file. Both directions get the key from key(), which finds the path and reads the file, and
 * for sealing also makes a file that is missing. The sealed bytes have a fixed order of mark,
 * nonce, ciphertext and tag, and both functions work out their pointers from the same size
 * constants. The key is read anew at each call; the one thing remembered between calls is the path
 * override, under its mutex. Failures come back as an empty optional.
 */
#include "platform/win32/Protect.h"

#include "platform/win32/Debug.h"
#include "platform/win32/Text.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace win32 {

namespace {

constexpr char magic[] = "VP1";
// sizeof counts the terminating zero as well, so 4 - 1 leaves the 3 characters that are stored.
constexpr std::size_t magicSize = sizeof magic - 1;
constexpr std::size_t keySize = 32;
constexpr std::size_t nonceSize = 12;
constexpr std::size_t tagSize = 16;

using Key = std::array<unsigned char, keySize>;

std::mutex keyPathMutex;
std::string keyPathOverride;

// The override comes first, then XDG_CONFIG_HOME, then HOME; a variable that is set but empty
// counts as unset. With none of them the path is empty, which key() takes as having no key.
std::filesystem::path keyPath() {
    {
        const std::lock_guard<std::mutex> lock(keyPathMutex);
        if (!keyPathOverride.empty()) {
            return keyPathOverride;
        }
    }
    const char* const config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) {
        return std::filesystem::path(config) / "varselex" / "protect.key";
    }
    const char* const home = std::getenv("HOME");
    if (!home || !*home) {
        return {};
    }
    return std::filesystem::path(home) / ".config" / "varselex" / "protect.key";
}

void say(const std::filesystem::path& path, const std::string& what) {
    OutputDebugString(Utf8ToWide("protect: " + path.string() + ": " + what + "\n"));
}

// The key of the file: nothing, and one line saying why, when it is not a readable file of
// exactly 32 bytes. A missing file is no fault: the caller may make one.
std::optional<Key> readKey(const std::filesystem::path& path, bool& missing) {
    missing = false;
    // With O_NOFOLLOW a symbolic link in the file's place fails with an error other than ENOENT,
    // so it is reported and not taken for a missing key. O_CLOEXEC keeps the descriptor out of
    // programs this process starts.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0) {
        missing = errno == ENOENT;
        if (!missing) {
            say(path, "the key file cannot be read; nothing is protected");
        }
        return std::nullopt;
    }
    Key key{};
    struct stat facts {};
    // The facts are taken from the open descriptor, so they belong to the very file that is read
    // next. The size must match exactly: a longer file is refused, not cut to its first 32 bytes.
    const bool sized = ::fstat(file, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_size == keySize;
    const bool read = sized && ::read(file, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::close(file);
    if (!read) {
        say(path, "the key file is not a key of 32 bytes; it is left as it is and nothing is protected");
        return std::nullopt;
    }
    return key;
}

// A new key file: written under a name of its own, then linked into place, so that a reader never
// sees half a key and a key that another process made first wins.
void makeKey(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path folder = path.parent_path();
    if (!std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder.parent_path(), error);
        // Only the last folder is made here with mode 0700; the ones above it get the default
        // permissions. EEXIST means that another process made the folder since the check, which is
        // just as good.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            say(path, "the key's folder cannot be made; nothing is protected");
            return;
        }
    }
    Key key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        return;
    }
    // mkstemp writes the final name over the six X in this string. The file lies in the key's own
    // folder because link cannot cross file systems.
    std::string temporary = (folder / "protect.key.XXXXXX").string();
    const int file = ::mkstemp(temporary.data());
    if (file < 0) {
        say(path, "the key file cannot be made; nothing is protected");
        return;
    }
    // The bytes are flushed to disk before the file gets its real name, and a short write counts
    // as a failure, so no incomplete key is linked.
    const bool written = ::fchmod(file, 0600) == 0 &&
                         ::write(file, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(file) == 0;
    ::close(file);
    // Unlike rename, link fails when the name is already taken. That EEXIST is not reported, since
    // key() then reads the key that is there.
    if (written && ::link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        say(path, "the key file cannot be made; nothing is protected");
    }
    ::unlink(temporary.c_str());
}

std::optional<Key> key(bool make) {
    const std::filesystem::path path = keyPath();
    if (path.empty()) {
        return std::nullopt;
    }
    bool missing = false;
    std::optional<Key> found = readKey(path, missing);
    // Only a missing file leads to a new key. One that is damaged or unreadable is never replaced,
    // because texts sealed under the old key could then no longer be opened.
    if (!found && missing && make) {
        makeKey(path);
        // The key is read back from the file, as the one that ended up there may be another
        // process's.
        found = readKey(path, missing);
    }
    return found;
}

// Lets the unique_ptr below release the OpenSSL context on every way out of Protect and Unprotect.
struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

std::string base64(const std::vector<unsigned char>& bytes) {
    // Each 3 bytes, or the rest of them, become 4 characters: 31 bytes make 11 groups and 44
    // characters. EVP_EncodeBlock also writes a zero after them, which falls on the string's own
    // terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::vector<unsigned char>> fromBase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        // '=' is accepted only in the last two places. The whole text is checked beforehand
        // because EVP_DecodeBlock itself passes over white space at the ends.
        const bool padding = c == '=' && index + 2 >= text.size();
        if (!padding && !std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/') {
            return std::nullopt;
        }
    }
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0) {
        return std::nullopt;
    }
    // The block decoder counts the padding as zero bytes.
    const std::size_t padding = text.compare(text.size() - 2, 2, "==") == 0 ? 2 : text.back() == '=' ? 1 : 0;
    // "QQ==" decodes to 3 bytes with 2 of them padding, so 1 byte remains.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

}  // namespace

std::optional<std::string> Protect(const std::string& utf8) {
    const std::optional<Key> secret = key(true);
    if (!secret) {
        return std::nullopt;
    }
    // One buffer holds all the parts: a text of 5 bytes takes 3 + 12 + 5 + 16 = 36 bytes, which
    // become 48 Base64 characters.
    std::vector<unsigned char> sealed(magicSize + nonceSize + utf8.size() + tagSize);
    std::copy_n(magic, magicSize, sealed.begin());
    // Filled with new random bytes at each call, since GCM must not use a nonce twice under one
    // key. The same text therefore seals differently each time.
    unsigned char* const nonce = sealed.data() + magicSize;
    unsigned char* const body = nonce + nonceSize;
    unsigned char* const tag = body + utf8.size();
    const Context context(EVP_CIPHER_CTX_new());
    // The steps below depend on their order, and the first failure stops the rest: the nonce must
    // be filled before the cipher is set up, and the tag exists only after the final step. An
    // update without an output buffer feeds data that is authenticated but not encrypted.
    int length = 0;
    // The magic is authenticated too.
    const bool done = context && RAND_bytes(nonce, nonceSize) == 1 &&
                      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, secret->data(), nonce) == 1 &&
                      EVP_EncryptUpdate(context.get(), nullptr, &length, sealed.data(), magicSize) == 1 &&
                      EVP_EncryptUpdate(context.get(), body, &length, reinterpret_cast<const unsigned char*>(utf8.data()),
                                        static_cast<int>(utf8.size())) == 1 &&
                      EVP_EncryptFinal_ex(context.get(), body + length, &length) == 1 &&
                      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag) == 1;
    if (!done) {
        return std::nullopt;
    }
    return base64(sealed);
}

std::optional<std::string> Unprotect(const std::string& text) {
    const std::optional<std::vector<unsigned char>> sealed = fromBase64(text);
    // The length is tested first, so that the comparison stays inside the bytes and the
    // subtraction for bodySize cannot wrap. Exactly 31 bytes is the sealed form of an empty text.
    if (!sealed || sealed->size() < magicSize + nonceSize + tagSize ||
        !std::equal(magic, magic + magicSize, sealed->begin())) {
        return std::nullopt;
    }
    // No key is made here, since a new one could not open a text sealed earlier.
    const std::optional<Key> secret = key(false);
    if (!secret) {
        return std::nullopt;
    }
    const unsigned char* const nonce = sealed->data() + magicSize;
    const unsigned char* const body = nonce + nonceSize;
    const std::size_t bodySize = sealed->size() - magicSize - nonceSize - tagSize;
    // A copy, because the control call below takes a pointer to bytes that are not const, and
    // sealed is const.
    std::vector<unsigned char> tag(body + bodySize, body + bodySize + tagSize);
    std::string plain(bodySize, '\0');
    auto* const out = reinterpret_cast<unsigned char*>(plain.data());
    const Context context(EVP_CIPHER_CTX_new());
    int length = 0;
    // The update writes plain text before anything is verified. Only the final step compares the
    // tag, so plain may be returned only when the whole chain has succeeded.
    const bool done = context &&
                      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, secret->data(), nonce) == 1 &&
                      EVP_DecryptUpdate(context.get(), nullptr, &length, sealed->data(), magicSize) == 1 &&
                      EVP_DecryptUpdate(context.get(), out, &length, body, static_cast<int>(bodySize)) == 1 &&
                      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1 &&
                      EVP_DecryptFinal_ex(context.get(), out + length, &length) == 1;
    if (!done) {
        return std::nullopt;
    }
    return plain;
}

void SetProtectKeyPath(const std::string& path) {
    const std::lock_guard<std::mutex> lock(keyPathMutex);
    keyPathOverride = path;
}

}  // namespace win32
