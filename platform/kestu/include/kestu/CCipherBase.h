#pragma once
// RSA signing with a private key given as PEM text: SHA-256 digests, PKCS#1 v1.5 padding, through
// OpenSSL's EVP interface.

#include <openssl/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace kestu {

class CCipherBase {
public:
    // The mode name init takes for RSA, the only one there is.
    static const std::string s_rsa;

    CCipherBase();
    // Frees every key the object made.
    ~CCipherBase();
    CCipherBase(const CCipherBase&) = delete;
    CCipherBase& operator=(const CCipherBase&) = delete;

    // 0 for s_rsa; -1 for any other mode, which leaves the object unable to sign.
    int init(const std::string& mode);

    // The RSA private key of a PEM text (PKCS#1 or PKCS#8, not enciphered), owned by this object;
    // null for a null or unreadable text, or a key of another kind.
    EVP_PKEY* getPriKeyFromString(const char* keyText);

    // Hands out the key for sign: 0 and *evpKey set, or -1 for a null key.
    int getPKEY(EVP_PKEY* rsaKey, EVP_PKEY** evpKey);

    // Signs length bytes of data into signature, whose capacity signatureLength gives on entry; on
    // success 0 and signatureLength holds the signature's length. -1 when the object was not set up
    // for RSA, the key is null, the signature would not fit, or the library fails.
    int sign(const unsigned char* data, std::size_t length, unsigned char* signature, unsigned int& signatureLength,
             EVP_PKEY* evpKey);

private:
    bool m_rsa = false;
    std::vector<EVP_PKEY*> m_keys;
};

}  // namespace kestu
