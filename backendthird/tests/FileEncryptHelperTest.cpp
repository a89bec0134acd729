/*
 * Tests the helper that encrypts and decrypts whole files, working on real files in a temporary
 * folder. Results are compared with fixed ciphertexts and with the openssl tool, in both
 * directions. The failure tests then check that a refused or impossible operation leaves source
 * and target as they were, with no extra file beside them.
 */
#include "FileEncrypterTestSupport.h"

#include "backendthird/FileEncrypter.h"

#include <cryptopp/files.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace backendthird::test {

namespace {

class FileEncryptHelperTest : public ::testing::Test {
protected:
    std::filesystem::path File(const std::string& name) const { return folder_.Path() / name; }

    const std::shared_ptr<FileEncryptHelper> helper_ = FileEncryptHelper::GetInstance();
    TempFolder folder_;
};

TEST_F(FileEncryptHelperTest, OneHelperForTheProcess)
{
    EXPECT_EQ(FileEncryptHelper::GetInstance(), helper_);
    EXPECT_NE(helper_, nullptr);
}

TEST_F(FileEncryptHelperTest, KnownCiphertextsOfTheShippedSettings)
{
    // The expected bytes hold for one key and IV only, so a build with other settings skips the
    // test rather than failing it.
    if (!ShippedSettings()) {
        GTEST_SKIP() << "the build's key or IV is not that of the shipped files";
    }
    // Padding is always added: no bytes become one full block, and the 7 bytes of the second text
    // are filled up with 9.
    EXPECT_EQ(Encrypt(""), std::string("\x4d\x01\x2b\xf3\x6b\x9e\x78\xc3\x26\xef\xe5\x09\xd2\xb1\xd9\xfa", 16));
    EXPECT_EQ(Encrypt("{\"a\":1}"), std::string("\x2f\x44\xbb\x52\xe5\xb2\xa2\xe4\x6d\xd6\x40\xfe\x2b\x67\x65\xe1", 16));
}

TEST_F(FileEncryptHelperTest, AgreesWithOpensslBothWays)
{
    std::string binary;
    for (int i = 0; i < 1000; ++i) {
        // 37 is odd, so the first 256 steps produce every byte value once, zero bytes and line
        // ends included.
        binary.push_back(static_cast<char>(i * 37 % 256));
    }
    const std::string plains[] = {"", "{\"a\":1}", std::string(15, 'a'), std::string(16, 'b'), std::string(17, 'c'),
                                  binary};
    for (const std::string& plain : plains) {
        SCOPED_TRACE(plain.size());
        WriteFile(File("plain"), plain);
        // The openssl run has to come first, because EncryptFile removes its source.
        ASSERT_EQ(Openssl(false, File("plain"), File("theirs")), 0);
        helper_->EncryptFile(File("plain"), File("ours"));
        EXPECT_FALSE(std::filesystem::exists(File("plain")));
        EXPECT_EQ(ReadFile(File("ours")), ReadFile(File("theirs")));
        // 15 bytes give 16, but 16 give 32, since a full last block is followed by a block of
        // padding.
        EXPECT_EQ(ReadFile(File("ours")).size(), (plain.size() / 16 + 1) * 16);

        helper_->DecryptFile(File("theirs"), File("back"));
        EXPECT_EQ(ReadFile(File("back")), plain);
        // Unlike encryption, decryption keeps its source.
        EXPECT_TRUE(std::filesystem::exists(File("theirs")));
        ASSERT_EQ(Openssl(true, File("ours"), File("opened")), 0);
        EXPECT_EQ(ReadFile(File("opened")), plain);
    }
}

TEST_F(FileEncryptHelperTest, ABrokenCiphertextThrowsAndLeavesTheTargetAsItWas)
{
    // 20 bytes become two blocks, the second holding 4 bytes of text and 12 of padding.
    const std::string valid = Encrypt(std::string(20, 'x'));
    struct Case {
        const char* what;
        std::string ciphertext;
    };
    // With the second block cut off, the length is still valid, but the text ends in 'x' (0x78),
    // which is no padding length from 1 to 16.
    const Case cases[] = {
        {"empty", ""},
        {"17 bytes", valid.substr(0, 16) + "y"},
        {"a block cut off", valid.substr(0, 16)},
        // Flips the last byte of the plain text, the padding's 0x0c, into 0x56.
        {"a broken padding byte", valid.substr(0, 15) + static_cast<char>(valid[15] ^ 0x5a) + valid.substr(16)},
    };
    for (const Case& c : cases) {
        for (const bool targetExists : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (targetExists ? ", over a file" : ""));
            std::filesystem::remove_all(folder_.Path());
            std::filesystem::create_directories(folder_.Path());
            WriteFile(File("encrypted"), c.ciphertext);
            if (targetExists) {
                WriteFile(File("plain"), "before");
            }
            EXPECT_THROW(helper_->DecryptFile(File("encrypted"), File("plain")), CryptoPP::InvalidCiphertext);
            EXPECT_EQ(std::filesystem::exists(File("plain")), targetExists);
            EXPECT_EQ(ReadFile(File("plain")), targetExists ? "before" : "");
            // The count also catches a temporary file left behind.
            EXPECT_EQ(Entries(folder_.Path()).size(), targetExists ? 2u : 1u);
        }
    }
}

TEST_F(FileEncryptHelperTest, AFailedEncryptionKeepsTheSource)
{
    // A folder in the target's place cannot be replaced, also for a process that may write anywhere.
    WriteFile(File("plain"), "precious");
    std::filesystem::create_directory(File("encrypted"));
    EXPECT_THROW(helper_->EncryptFile(File("plain"), File("encrypted")), CryptoPP::Exception);
    EXPECT_EQ(ReadFile(File("plain")), "precious");
    EXPECT_TRUE(std::filesystem::is_directory(File("encrypted")));
    EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"encrypted", "plain"}));

    // The two error types tell which side failed to open: FileStore is the source, FileSink the
    // output.
    EXPECT_THROW(helper_->EncryptFile(File("absent"), File("target")), CryptoPP::FileStore::OpenErr);
    EXPECT_THROW(helper_->DecryptFile(File("absent"), File("target")), CryptoPP::FileStore::OpenErr);
    // The source's 8 bytes are no valid ciphertext, yet the sink's error is expected: the output
    // must be opened before the padding is judged.
    EXPECT_THROW(helper_->DecryptFile(File("plain"), folder_.Path() / "no-folder" / "target"), CryptoPP::FileSink::OpenErr);
    EXPECT_FALSE(std::filesystem::exists(File("target")));
    EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"encrypted", "plain"}));
}

TEST_F(FileEncryptHelperTest, AReplacedFileKeepsItsPermissions)
{
    WriteFile(File("plain"), "content");
    WriteFile(File("encrypted"), "old");
    ::chmod(File("encrypted").c_str(), 0640);
    helper_->EncryptFile(File("plain"), File("encrypted"));
    struct stat status {};
    ASSERT_EQ(::stat(File("encrypted").c_str(), &status), 0);
    // The mask drops the file type bits. A new file under the common umask 022 would have 0644, so
    // 0640 shows that the old mode was carried over.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Decrypted(File("encrypted")), "content");
}

}  // namespace

}  // namespace backendthird::test
