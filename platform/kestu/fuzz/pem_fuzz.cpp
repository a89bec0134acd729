// getPriKeyFromString over arbitrary text; a key it accepts signs into the login's 2048-byte buffer
// or refuses, and never writes past it.

#include <kestu/CCipherBase.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    kestu::CCipherBase cipher;
    cipher.init(kestu::CCipherBase::s_rsa);
    EVP_PKEY* key = cipher.getPriKeyFromString(text.c_str());
    EVP_PKEY* evpKey = nullptr;
    if (cipher.getPKEY(key, &evpKey) == 0) {
        unsigned char signature[2048];
        unsigned int length = sizeof signature;
        cipher.sign(data, size, signature, length, evpKey);
    }
    return 0;
}
