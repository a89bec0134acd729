/*
 * Checks CCipherBase by signing with an RSA key handed over as PEM text and verifying the result
 * with OpenSSL itself, then gives it keys and buffers it must turn down. One key pair made on
 * first use serves both tests, and the pem helper runs an OpenSSL writer on a memory BIO and
 * returns what it wrote. The calls on the cipher go in order: init, getPriKeyFromString, getPKEY,
 * then sign.
 */
#include <kestu/CCipherBase.h>

#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <string>

namespace {

using kestu::CCipherBase;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// A throwaway key pair for the tests of this process only.
const Key& testKey() {
    // A function-local static, so the costly key generation runs once; 2048 bits give 256-byte
    // signatures.
    static const Key key(EVP_RSA_gen(2048));
    return key;
}

std::string pem(const std::function<int(BIO*)>& write) {
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    EXPECT_EQ(write(bio.get()), 1);
    char* data = nullptr;
    // The pointer refers to memory the BIO owns, so the bytes are copied before bio is released on
    // return.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string privatePem() {
    return pem([](BIO* bio) { return PEM_write_bio_PrivateKey(bio, testKey().get(), nullptr, nullptr, 0, nullptr, nullptr); });
}

// Hashes text with SHA-256 and checks the signature against the public half of testKey, without
// using the class under test.
bool verifies(const std::string& text, const unsigned char* signature, unsigned int length) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    return EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, testKey().get()) == 1 &&
           EVP_DigestVerify(context.get(), signature, length, reinterpret_cast<const unsigned char*>(text.data()),
                            text.size()) == 1;
}

TEST(CCipherBase, SignatureVerifiesWithThePublicKey) {
    // The same key in two PEM encodings: PKCS#8 and the traditional RSA form.
    const std::string forms[] = {
        privatePem(),
        pem([](BIO* bio) {
            return PEM_write_bio_PrivateKey_traditional(bio, testKey().get(), nullptr, nullptr, 0, nullptr, nullptr);
        }),
    };
    for (const std::string& keyText : forms) {
        SCOPED_TRACE(keyText.substr(0, 32));
        CCipherBase cipher;
        EXPECT_EQ(cipher.init(CCipherBase::s_rsa), 0);
        EVP_PKEY* rsaKey = cipher.getPriKeyFromString(keyText.c_str());
        ASSERT_NE(rsaKey, nullptr);
        EVP_PKEY* evpKey = nullptr;
        ASSERT_EQ(cipher.getPKEY(rsaKey, &evpKey), 0);
        const std::string text = "signature text of the login";
        unsigned char signature[2048];
        // Goes in as the room in the buffer and comes back as the size of the signature.
        unsigned int length = sizeof signature;
        ASSERT_EQ(cipher.sign(reinterpret_cast<const unsigned char*>(text.data()), text.size(), signature, length,
                              evpKey),
                  0);
        EXPECT_EQ(length, 256u);
        EXPECT_TRUE(verifies(text, signature, length));
        // One added character must break the check, otherwise the line above would prove little.
        EXPECT_FALSE(verifies(text + ".", signature, length));
    }
}

TEST(CCipherBase, RefusesWhatItCannotUse) {
    CCipherBase cipher;
    cipher.init(CCipherBase::s_rsa);
    // A valid key of the wrong kind: elliptic curve instead of RSA.
    const std::string ecKey = pem([](BIO* bio) {
        const Key key(EVP_EC_gen("P-256"));
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    const std::string enciphered = pem([](BIO* bio) {
        char phrase[] = "phrase";
        return PEM_write_bio_PrivateKey(bio, testKey().get(), EVP_aes_128_cbc(), nullptr, 0, nullptr, phrase);
    });
    const std::string good = privatePem();
    // The second half of the list is the subtle part: a PEM cut in the middle, an EC key and a key
    // that needs a passphrase.
    for (const std::string& keyText :
         {std::string("garbage"), std::string(), good.substr(0, good.size() / 2), ecKey, enciphered}) {
        EXPECT_EQ(cipher.getPriKeyFromString(keyText.c_str()), nullptr) << keyText.substr(0, 40);
    }
    EXPECT_EQ(cipher.getPriKeyFromString(nullptr), nullptr);
    EVP_PKEY* evpKey = nullptr;
    EXPECT_EQ(cipher.getPKEY(nullptr, &evpKey), -1);

    EVP_PKEY* key = cipher.getPriKeyFromString(good.c_str());
    ASSERT_NE(key, nullptr);
    unsigned char signature[2048];
    unsigned int tooSmall = 255;
    EXPECT_EQ(cipher.sign(signature, 1, signature, tooSmall, key), -1) << "a 256-byte signature does not fit";
    // A refused call must leave the length as it was passed.
    EXPECT_EQ(tooSmall, 255u);

    CCipherBase notSetUp;
    EXPECT_EQ(notSetUp.init("des"), -1);
    unsigned int length = sizeof signature;
    // Key and buffer are good here, so the failure comes from the init that was refused.
    EXPECT_EQ(notSetUp.sign(signature, 1, signature, length, key), -1);
}

}  // namespace
