#pragma once

#include "tesselcore/testsupport/TestSupport.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace backendthird::test {

using norvane::tessel::test::ReadFile;
using norvane::tessel::test::TempFolder;
using norvane::tessel::test::WriteFile;

// The build's key and IV as hex digits, for openssl's command line.
std::string KeyHex();
std::string IvHex();
// Whether the build runs with the key and IV of the shipped files.
bool ShippedSettings();

// Runs "openssl enc -aes-128-cbc" with the build's key and IV (decrypting when asked) from in to out;
// answers its exit status.
int Openssl(bool decrypt, const std::filesystem::path& in, const std::filesystem::path& out);

// The encryption of plain under the build's settings, made by FileEncryptHelper in a folder of its own.
std::string Encrypt(const std::string& plain);
// The decryption of an encrypted file by FileEncryptHelper; nullopt when it is absent or does not decrypt.
std::optional<std::string> Decrypted(const std::filesystem::path& file);

// The files and folders under a folder, by their paths relative to it.
std::set<std::string> Entries(const std::filesystem::path& folder);

}  // namespace backendthird::test
