/*
 * Encrypts or decrypts one file from the command line and turns the outcome into an exit code: 0
 * when done, 1 for a failure, 2 for wrong usage. Encryption works on a temporary copy, decryption
 * on IN itself.
 */
#include "backendthird/FileEncrypter.h"
#include "backendthird/detail/FileReplacement.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The helper consumes what it encrypts; the tool encrypts a copy, so that IN stays.
void EncryptKeepingSource(const std::filesystem::path& in, const std::filesystem::path& out)
{
    const std::filesystem::path copy = backendthird::detail::CreateFileBeside(out);
    try {
        // The line above may already have created the copy's file, which copy_file would otherwise
        // refuse to write over.
        std::filesystem::copy_file(in, copy, std::filesystem::copy_options::overwrite_existing);
        FileEncryptHelper::GetInstance()->EncryptFile(copy, out);
    } catch (...) {
        // With an error_code a failed removal does not throw and so cannot replace the exception
        // being passed on.
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
        throw;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // A wrong number of arguments gives an empty mode, which is refused below just like an unknown
    // word.
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode != "encrypt" && mode != "decrypt") {
        std::fprintf(stderr,
                     "usage: %s encrypt|decrypt IN OUT\n"
                     "  Writes the encryption (or decryption) of IN to OUT as the program keeps configen.json and\n"
                     "  local-storage-gen: AES-128-CBC, PKCS #7 padding, the build's key and IV, no header.\n"
                     "  OUT is replaced whole or, on failure, left as it was; IN stays.\n",
                     argv[0]);
        return 2;
    }
    try {
        if (mode == "encrypt") {
            EncryptKeepingSource(argv[2], argv[3]);
        } else {
            FileEncryptHelper::GetInstance()->DecryptFile(argv[2], argv[3]);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
        return 1;
    }
    return 0;
}
