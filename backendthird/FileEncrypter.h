#pragma once

#include <filesystem>
#include <memory>
#include <string>

// Keeps a file of the installation encrypted at rest: while a guard of its name lives, the plain file
// exists beside the encrypted one, and when the last guard of the name ends the plain file goes (the
// local storage is encrypted back first). The name "" guards Resources/config/config.json with
// configen.json beside it, "local-storage" guards Resources/local-storage with local-storage-gen;
// both are found under the home folder of get_home_path. Guards of one file overlap freely across
// threads, and the guards of each file keep other processes out through a lock file beside the plain
// one ("config.json.lock", "local-storage.lock").
class FileEncrypter {
public:
    // Makes the plain file present (see the class). Any other name prints a notice and does nothing.
    // Throws the cipher library's exception (CryptoPP::Exception) when the encrypted file cannot be
    // read or decrypted; the plain file is then as it was.
    explicit FileEncrypter(std::string name = std::string());
    // Never throws. When encrypting the local storage fails, the plain file stays for the next guard
    // and the failure is logged.
    ~FileEncrypter();
    FileEncrypter(const FileEncrypter&) = delete;
    FileEncrypter& operator=(const FileEncrypter&) = delete;

private:
    void RemoveLeftReplacements() const;
    void MakePlainConfig() const;
    void MakePlainLocalStorage() const;
    void EndPlainFile() const;

    std::string name_;
    // Both empty when the guard does nothing.
    std::filesystem::path plainFile_;
    std::filesystem::path encryptedFile_;
};

// Encrypts and decrypts whole files with AES-128 in CBC mode and PKCS #7 padding under the build's key
// and IV; an encrypted file is the raw ciphertext, without a header. Each call makes its own cipher, so
// calls may run on several threads at once.
class FileEncryptHelper {
public:
    static std::shared_ptr<FileEncryptHelper> GetInstance();

    // Puts the encryption of source in place of target, then removes source. Throws the cipher
    // library's exception; after a failure source and target are as they were.
    void EncryptFile(std::string source, std::string target);
    // Puts the decryption of source in place of target; source stays. Throws the cipher library's
    // exception; after a failure target is as it was.
    void DecryptFile(std::string source, std::string target);

private:
    FileEncryptHelper();

    template <class Cipher>
    void Transform(const std::string& source, const std::string& target) const;

    int keyLength_;
};
