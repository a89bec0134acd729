// Seeds of standins-pem: a key pair made for this run only, in both PEM forms, cut short and with
// a broken body; no key is kept in the repository.

#include "SeedWriter.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <functional>
#include <memory>

namespace {

std::string pemOf(const std::function<int(BIO*)>& write) {
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    write(bio.get());
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(1024), EVP_PKEY_free);
    const std::string pkcs8 = pemOf([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    const std::string pkcs1 = pemOf([&](BIO* bio) {
        return PEM_write_bio_PrivateKey_traditional(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    std::string broken = pkcs8;
    broken[broken.size() / 2] = '!';
    return kestu::fuzz::writeSeeds(argc, argv, {
        {"pkcs8.pem", pkcs8},
        {"pkcs1.pem", pkcs1},
        {"cut.pem", pkcs1.substr(0, pkcs1.size() / 3)},
        {"broken.pem", broken},
        {"header-only.pem", "-----BEGIN PRIVATE KEY-----\n-----END PRIVATE KEY-----\n"},
    });
}
