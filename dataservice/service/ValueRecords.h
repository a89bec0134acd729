#pragma once

#include <cstdint>
#include <string>

// The plain value records that cross deliverables besides the market records: result headers,
// connection records and the update backend's parameters and events. Numbers start at 0, texts empty.
namespace norvane::tessel::dataservice {

// The result header of every market-server response: 0 success, else the server's error code.
struct ResponseInfo {
    std::int32_t code = 0;
    std::wstring message;
};

// A result with a narrow message.
struct MsgResponseInfo {
    std::int32_t code = 0;
    std::string message;
};

// A verification picture as the login backend's picture handler receives it.
struct PinResponseInfo {
    const char* data = nullptr;
    std::int32_t length = 0;
};

// The request of MarketBackend::Connect; the market backend does not read it.
struct ConnectRequestInfo {
    std::string host;
    std::int32_t port = 0;
    std::string user;
    std::string password;
    std::string token;
};

// One server of a backend's own configuration.
struct ServerAddress {
    ServerAddress() = default;
    ServerAddress(std::string host, std::int32_t port, std::string accessId, std::string accessSecret);

    std::string host;
    std::int32_t port = 0;
    std::string access_id;
    std::string access_secret;
};

// The parameters of an update check, from the "/auto-update" section of the configuration.
struct UpdateRequest {
    // The logged-in account.
    std::string user_id;
    std::string client_name;
    std::string current_version;
    std::string server_ip;
    std::string server_port;
    std::string local_dir;
    std::string local_file;
};

// One event of the update backend.
struct UpdateResponse {
    std::int32_t code = 0;
    std::wstring current_version;
    std::wstring new_version;
    std::wstring status;
    std::wstring message;
    std::int64_t downloaded_size = 0;
};

}  // namespace norvane::tessel::dataservice
