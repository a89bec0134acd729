#pragma once

#include "skylift/ServiceProxy.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace skylift {

// The chunked download of an install package over "downLoadLargeFile": one request after another
// from the position the bytes received so far give, each retried three times, the chunks written
// to a file that is created only once the first one arrived. A service that sends nothing for the
// stall wait has stalled: the download ends there, unretried, so that its caller can say so at once.
class ChunkedDownload {
public:
    // How the download waits before a request: the program sleeps, tests see the waits.
    using Pause = std::function<void(std::chrono::milliseconds)>;

    ChunkedDownload(const std::string& endpoint, const std::string& versionNo, std::string localPath,
                    Pause pause = sleep);

    // 1 when the last chunk arrived, else 0. The chunks received before a failure stay in the file.
    int run();

    // The bytes of the running download, or of the last one; one count per process.
    static std::int32_t downloadedBytes();

    // The stall wait of the downloads that start from now on: 15 s unless a test shortens it (the
    // transfer wait applies when it is shorter).
    static std::chrono::milliseconds stallWait();
    static void setStallWait(std::chrono::milliseconds wait);

    // The program's pause: the calling thread sleeps through it.
    static void sleep(std::chrono::milliseconds wait);

private:
    // Sends the request and reads its answer, retrying up to three times after the pause unless it
    // stalled; false when all four failed or one stalled, each failure's report written on standard
    // error.
    bool exchange(std::chrono::milliseconds retryPause);

    std::chrono::microseconds receiveWait_;
    ServiceProxy proxy_;
    _ns1__downLoadLargeFile request_;
    _ns1__downLoadLargeFileResponse response_;
    std::string localPath_;
    Pause pause_;
};

}  // namespace skylift
