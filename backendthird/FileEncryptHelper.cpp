/*
 * Turns one file into another with AES in CBC mode, using one template for both directions. The
 * output goes to the temporary file of a FileReplacement and takes the target's place only at the
 * commit, so an exception from the cipher or the file filters leaves the target as it was. The
 * shared helper holds nothing but the key length.
 */
#include "backendthird/FileEncrypter.h"

#include "backendthird/detail/FileEncryptionSettings.h"
#include "backendthird/detail/FileReplacement.h"

#include <cryptopp/aes.h>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include <system_error>

using backendthird::detail::kFileEncryptionIv;
using backendthird::detail::kFileEncryptionKey;

// The cipher takes the IV as a bare pointer without a length, so this check is what ties the array
// to the 16-byte block.
static_assert(sizeof kFileEncryptionIv == CryptoPP::AES::BLOCKSIZE);

std::shared_ptr<FileEncryptHelper> FileEncryptHelper::GetInstance()
{
    static const std::shared_ptr<FileEncryptHelper> instance(new FileEncryptHelper());
    return instance;
}

FileEncryptHelper::FileEncryptHelper() : keyLength_(sizeof kFileEncryptionKey)
{
}

void FileEncryptHelper::EncryptFile(std::string source, std::string target)
{
    Transform<CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption>(source, target);
    // Reached only after the commit, so the source goes only once its encrypted form is in place.
    std::error_code ignored;
    std::filesystem::remove(source, ignored);
}

void FileEncryptHelper::DecryptFile(std::string source, std::string target)
{
    Transform<CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption>(source, target);
}

template <class Cipher>
void FileEncryptHelper::Transform(const std::string& source, const std::string& target) const
{
    Cipher cipher(kFileEncryptionKey, static_cast<std::size_t>(keyLength_), kFileEncryptionIv);
    backendthird::detail::FileReplacement replacement(target);
    // The filters belong to the source, which deletes them; the default padding is PKCS #7.
    CryptoPP::FileSource(source.c_str(), true,
                         new CryptoPP::StreamTransformationFilter(
                             cipher, new CryptoPP::FileSink(replacement.Temporary().c_str())));
    // The source pumped the whole file in its constructor and, being a temporary, is already
    // destroyed together with its sink. The output is therefore closed before it is moved into
    // place.
    replacement.Commit();
}
