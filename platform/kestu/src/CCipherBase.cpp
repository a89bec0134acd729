#include "kestu/CCipherBase.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstring>
#include <memory>

namespace kestu {

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// A key text is never asked for a pass phrase: an enciphered key is refused, never prompted for.
int refusePassPhrase(char*, int, int, void*) {
    return -1;
}

}  // namespace

const std::string CCipherBase::s_rsa = "rsa";

CCipherBase::CCipherBase() = default;

CCipherBase::~CCipherBase() {
    for (EVP_PKEY* key : m_keys) {
        EVP_PKEY_free(key);
    }
}

int CCipherBase::init(const std::string& mode) {
    m_rsa = mode == s_rsa;
    return m_rsa ? 0 : -1;
}

EVP_PKEY* CCipherBase::getPriKeyFromString(const char* keyText) {
    if (!keyText) {
        return nullptr;
    }
    const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(keyText, static_cast<int>(strnlen(keyText, INT32_MAX))));
    EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, refusePassPhrase, nullptr) : nullptr;
    // What the library noted about an unreadable text is of no use to the next caller.
    ERR_clear_error();
    if (key && !EVP_PKEY_is_a(key, "RSA")) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    if (key) {
        m_keys.push_back(key);
    }
    return key;
}

int CCipherBase::getPKEY(EVP_PKEY* rsaKey, EVP_PKEY** evpKey) {
    if (!rsaKey || !evpKey) {
        return -1;
    }
    *evpKey = rsaKey;
    return 0;
}

int CCipherBase::sign(const unsigned char* data, std::size_t length, unsigned char* signature,
                      unsigned int& signatureLength, EVP_PKEY* evpKey) {
    if (!m_rsa || !evpKey || !signature || (!data && length > 0)) {
        return -1;
    }
    const int needed = EVP_PKEY_get_size(evpKey);
    if (needed <= 0 || static_cast<unsigned int>(needed) > signatureLength) {
        return -1;
    }
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    std::size_t written = static_cast<std::size_t>(needed);
    // PKCS#1 v1.5 is the default padding of an RSA signing context.
    const bool signedData = context && EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, evpKey) == 1 &&
                            EVP_DigestSign(context.get(), signature, &written, data ? data : signature, length) == 1;
    ERR_clear_error();
    if (!signedData) {
        return -1;
    }
    signatureLength = static_cast<unsigned int>(written);
    return 0;
}

}  // namespace kestu
