#pragma once
// Throwaway keys and certificates, made when a test runs; none is ever checked in.

#include <string>

namespace wirro::testing {

// An RSA key pair in PEM.
struct KeyPair {
    std::string privatePem;
    std::string publicPem;
};

// A fresh 2048-bit RSA key pair in PEM.
KeyPair makeRsaKeyPair();

// A certificate and its private key in PEM.
struct Certificate {
    std::string certificatePem;
    std::string keyPem;
};

// A self-signed certificate for 127.0.0.1 and localhost, valid for a day, with its key.
Certificate makeLoopbackCertificate();

}  // namespace wirro::testing
