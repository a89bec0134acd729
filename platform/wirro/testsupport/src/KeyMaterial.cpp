/*
 * Makes RSA keys and a self-signed loopback certificate with OpenSSL and returns them as PEM text.
 * OpenSSL objects are held by owning pointers, so they are freed when a step throws, and both
 * makers pass their write calls through one helper that turns a memory buffer into a string.
 */
#include "wirro/testing/KeyMaterial.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace wirro::testing {

namespace {

// One deleter with an overload for each OpenSSL type, so that Owned<T> picks the matching free
// function.
struct Freer {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(BIO* bio) const { BIO_free(bio); }
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};

template <class T>
using Owned = std::unique_ptr<T, Freer>;

Owned<EVP_PKEY> newRsaKey() {
    Owned<EVP_PKEY> key(EVP_RSA_gen(2048));
    if (!key) {
        throw std::runtime_error("cannot make an RSA key");
    }
    return key;
}

// Write gets the memory BIO and must return 1 on success, as the PEM_write_bio functions do.
template <class Write>
std::string pemOf(Write write) {
    const Owned<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) {
        throw std::runtime_error("cannot write PEM");
    }
    char* data = nullptr;
    // The bytes still belong to the BIO, so they are copied into the string before it is freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string privatePemOf(EVP_PKEY* key) {
    // The null cipher leaves the key unencrypted, so it can be loaded without a passphrase.
    return pemOf([key](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
}

}  // namespace

KeyPair makeRsaKeyPair() {
    const Owned<EVP_PKEY> key = newRsaKey();
    return {privatePemOf(key.get()), pemOf([&key](BIO* bio) { return PEM_write_bio_PUBKEY(bio, key.get()); })};
}

Certificate makeLoopbackCertificate() {
    const Owned<EVP_PKEY> key = newRsaKey();
    const Owned<X509> certificate(X509_new());
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Starting a minute in the past keeps the certificate valid if the clock is read slightly
    // differently.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* const name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are equal because the certificate is signed with its own key.
    X509_set_issuer_name(certificate.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    // Host checks look for an IP address in the alternative names, so the common name alone would
    // not do.
    const Owned<X509_EXTENSION> names(
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"));
    // The extension goes in before signing because the signature covers it. X509_sign returns the
    // signature's size, so 0 is its failure.
    if (!names || X509_add_ext(certificate.get(), names.get(), -1) != 1 ||
        X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) {
        throw std::runtime_error("cannot make a certificate");
    }
    return {pemOf([&certificate](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); }), privatePemOf(key.get())};
}

}  // namespace wirro::testing
