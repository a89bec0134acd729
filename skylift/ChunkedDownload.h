#pragma once

#include "skylift/ServiceProxy.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace skylift {

// The chunked download of an install package over "downLoadLargeFile": one request after another
// from the position the bytes received so far give, each retried three times, the chunks written
// to a file that is created only once the first one arrived.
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

    // The program's pause: the calling thread sleeps through it.
    static void sleep(std::chrono::milliseconds wait);

private:
    // Sends the request and reads its answer, retrying up to three times after the pause; false
    // when all four failed, each failure's report written on standard error.
    bool exchange(std::chrono::milliseconds retryPause);

    ServiceProxy proxy_;
    _ns1__downLoadLargeFile request_;
    _ns1__downLoadLargeFileResponse response_;
    std::string localPath_;
    Pause pause_;
};

}  // namespace skylift
