#pragma once

#include "skylift/CFTPManager.h"

namespace skylift::testing {

// Shortens the FTP client's waits while it lives: a data link that pauses counts as stalled within a
// fraction of a second, while a reply may still come as late as a slow server sends it.
class ShortFtpWaits {
public:
    ShortFtpWaits() : saved_(CFTPManager::waits()) {
        CFTPManager::Waits waits;
        waits.reply = std::chrono::milliseconds(5000);
        waits.data = std::chrono::milliseconds(300);
        waits.transfer = std::chrono::milliseconds(300);
        waits.connect = std::chrono::milliseconds(2000);
        waits.send = std::chrono::milliseconds(1000);
        CFTPManager::setWaits(waits);
    }
    ShortFtpWaits(const ShortFtpWaits&) = delete;
    ShortFtpWaits& operator=(const ShortFtpWaits&) = delete;
    ~ShortFtpWaits() { CFTPManager::setWaits(saved_); }

private:
    CFTPManager::Waits saved_;
};

}  // namespace skylift::testing
