#include "kestu/Digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstring>

extern "C" void sha1_checksum(unsigned char* digest, const void* data, std::size_t length) {
    // Fails only when the library itself cannot run SHA-1; the digest is then all zeros.
    if (EVP_Digest(data, length, digest, nullptr, EVP_sha1(), nullptr) != 1) {
        std::memset(digest, 0, 20);
    }
}

extern "C" void hexlify(char* out, const unsigned char* data, std::size_t length) {
    std::size_t written = 0;
    if (length == 0 || OPENSSL_buf2hexstr_ex(out, 2 * length + 1, &written, data, static_cast<long>(length), '\0') != 1) {
        out[0] = '\0';
        return;
    }
    // The library writes upper-case digits.
    for (char* digit = out; *digit != '\0'; ++digit) {
        *digit = static_cast<char>(std::tolower(static_cast<unsigned char>(*digit)));
    }
}
