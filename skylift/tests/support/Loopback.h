#pragma once

#include "skylift/sim/LoopbackSocket.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace skylift::testing {

// A port on 127.0.0.1 that refuses every connection while this object lives: bound, never listening.
class ClosedPort {
public:
    ClosedPort();

    std::uint16_t port() const { return port_; }

private:
    sim::Descriptor socket_;
    std::uint16_t port_ = 0;
};

// Sends the bytes to 127.0.0.1:port and answers everything received until the other side closes,
// or until nothing arrived for the wait.
std::string exchange(std::uint16_t port, std::string_view bytes,
                     std::chrono::milliseconds wait = std::chrono::seconds(10));

// A folder of its own under the system's temporary folder, removed with its content when it goes.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::string& path() const { return path_; }
    // Writes the file under the folder and answers its path.
    std::string write(const std::string& name, std::string_view bytes) const;

private:
    std::string path_;
};

}  // namespace skylift::testing
