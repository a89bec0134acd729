#pragma once
// The requests of the login SDK as the simulated login server reads them, made by hand, and the
// server's fixtures: a users file and a client connected to a server.

#include "ClientFixture.h"

#include "Sha1Hex.h"
#include "TempFolder.h"

#include <optional>
#include <string>

namespace wirro::testing {

using kestu::testing::sha1Hex;

// The envelope of a "proxy" request.
bson::BSONObj envelope(const std::string& function, const bson::BSONObj& param);

struct LoginFields {
    std::string user;
    std::string password;
    bool checkPin = true;
    std::string pinCode;
    // With a private key, "oriSign" and "cryptSign" are added, signed with it.
    std::string privateKeyPem;
    std::string signedText = "signature text of the login";
};

LoginFields loginOf(const std::string& user, const std::string& password, bool checkPin = true,
                    const std::string& pinCode = std::string());

// A "login" cmd 0 envelope; the password goes as its SHA-1 hex.
bson::BSONObj loginRequest(const LoginFields& fields);

// The trade service's request document of a function.
bson::BSONObj tradeRequest(const std::string& function, const bson::BSONObj& param = bson::BSONObj());

// The binary "content" of a picture reply.
std::string pictureOf(const bson::BSONObj& reply);

// The digits a verification picture shows, read cell by cell against the digits drawn alone;
// "" when it is no picture.
std::string digitsOf(const std::string& png);

// A users file with "alice" (password "secret") and "bob" (password "hunter2").
std::string writeUsersFile(const kestu::testing::TempFolder& folder, const std::string& extra = std::string());

}  // namespace wirro::testing
