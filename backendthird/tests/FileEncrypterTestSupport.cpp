/*
 * Gives tests two independent ways through the same cipher: FileEncryptHelper in process, and the
 * openssl program run by a shell with the build's own key and IV. Strings pass through files in a
 * temporary folder, because the helper works from path to path. The settings can also be compared
 * with a fixed pair, so that a test can tell which key its build carries.
 */
#include "FileEncrypterTestSupport.h"

#include "backendthird/FileEncrypter.h"
#include "backendthird/detail/FileEncryptionSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sys/wait.h>

namespace backendthird::test {

namespace {

const unsigned char kShippedKey[16] = {0x5a, 0xc7, 0xe2, 0x9b, 0x41, 0xfd, 0x86, 0x3e,
                                       0xb0, 0x74, 0xd9, 0x2f, 0x6c, 0xe5, 0xa8, 0x17};
const unsigned char kShippedIv[16] = {0xe3, 0x58, 0xb1, 0xfa, 0x6d, 0x92, 0xc4, 0x0e,
                                      0x7b, 0xa3, 0xd6, 0x15, 0xf8, 0x4c, 0x29, 0xb7};

// The parameter type accepts only arrays of exactly 16 bytes, so a key or IV of another length
// fails to compile.
std::string Hex(const unsigned char (&bytes)[16])
{
    std::string hex;
    for (const unsigned char byte : bytes) {
        char digits[3];
        // Two digits with a leading zero keep byte 0x0e as "0e", so the result is 32 digits long.
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

}  // namespace

std::string KeyHex()
{
    return Hex(detail::kFileEncryptionKey);
}

std::string IvHex()
{
    return Hex(detail::kFileEncryptionIv);
}

bool ShippedSettings()
{
    return std::equal(std::begin(kShippedKey), std::end(kShippedKey), std::begin(detail::kFileEncryptionKey)) &&
           std::equal(std::begin(kShippedIv), std::end(kShippedIv), std::begin(detail::kFileEncryptionIv));
}

int Openssl(bool decrypt, const std::filesystem::path& in, const std::filesystem::path& out)
{
    const std::string command = std::string("openssl enc -aes-128-cbc") + (decrypt ? " -d" : "") + " -K " + KeyHex() +
                                " -iv " + IvHex() + " -in '" + in.string() + "' -out '" + out.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    // std::system answers a wait status, not an exit code; a shell ended by a signal, or one that
    // could not be started, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Encrypt(const std::string& plain)
{
    const TempFolder scratch;
    WriteFile(scratch.Path() / "plain", plain);
    FileEncryptHelper::GetInstance()->EncryptFile(scratch.Path() / "plain", scratch.Path() / "encrypted");
    return ReadFile(scratch.Path() / "encrypted");
}

std::optional<std::string> Decrypted(const std::filesystem::path& file)
{
    const TempFolder scratch;
    try {
        FileEncryptHelper::GetInstance()->DecryptFile(file, scratch.Path() / "plain");
    } catch (const std::exception&) {
        // A failure that the helper throws becomes an empty result, which stays distinct from a
        // file that decrypts to an empty string.
        return std::nullopt;
    }
    return ReadFile(scratch.Path() / "plain");
}

std::set<std::string> Entries(const std::filesystem::path& folder)
{
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        entries.insert(std::filesystem::relative(entry.path(), folder).string());
    }
    return entries;
}

}  // namespace backendthird::test
