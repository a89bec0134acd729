#pragma once

#include "skylift/CFTPManager.h"

namespace skylift::testing {

// Shortens the FTP client's waits while it lives, so that a reply costs a fraction of a second.
class ShortFtpWaits {
public:
    ShortFtpWaits() : saved_(CFTPManager::waits()) {
        CFTPManager::Waits waits;
        waits.reply = std::chrono::milliseconds(150);
        waits.data = std::chrono::milliseconds(300);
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
