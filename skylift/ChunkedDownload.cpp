/*
 * Runs the request loop of a package download. run() has exchange() send request_ and fill
 * response_, gives the answer to a DownloadChunk to decode and check, writes the bytes and puts
 * the new total into request_ as the next position. Exceptions end the loop inside run(), which
 * prints them and answers 0. The byte count and the stall wait are atomics shared by the whole
 * process.
 */
#include "skylift/ChunkedDownload.h"

#include "skylift/DownloadChunk.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace skylift {

namespace {

constexpr int retries = 3;
constexpr std::chrono::milliseconds firstRetryPause{300};
constexpr std::chrono::milliseconds chunkPause{100};

std::atomic<std::int32_t> downloadCount{0};
std::atomic<std::chrono::milliseconds::rep> stallWaitMilliseconds{15000};

}  // namespace

// receiveWait_ is declared before proxy_ and so is set first, which the proxy needs. With a
// transfer wait of 60 s and a stall wait of 15 s it is 15 s, and a later setStallWait() does not
// change it.
ChunkedDownload::ChunkedDownload(const std::string& endpoint, const std::string& versionNo, std::string localPath,
                                 Pause pause)
    : receiveWait_(std::min<std::chrono::microseconds>(ServiceProxy::transferWait(), stallWait())),
      proxy_(endpoint, receiveWait_),
      localPath_(std::move(localPath)),
      pause_(std::move(pause)) {
    request_.versionNo = versionNo;
    request_.position = 0;
}

std::int32_t ChunkedDownload::downloadedBytes() { return downloadCount.load(); }

void ChunkedDownload::sleep(std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }

std::chrono::milliseconds ChunkedDownload::stallWait() {
    return std::chrono::milliseconds(stallWaitMilliseconds.load());
}

void ChunkedDownload::setStallWait(std::chrono::milliseconds wait) { stallWaitMilliseconds.store(wait.count()); }

int ChunkedDownload::run() {
    downloadCount.store(0);
    int result = 0;
    try {
        // A failed first request returns before the file is opened, so a file already at
        // localPath_ is not truncated.
        if (!exchange(firstRetryPause)) {
            return result;
        }
        std::ofstream file(localPath_, std::ios::binary | std::ios::trunc);
        if (!file) {
            return result;
        }
        std::int32_t total = 0;
        for (;;) {
            const ns1__DownInfoBean* bean = response_.downLoadLargeFileReturn;
            if (!bean || !bean->buffer) {
                break;
            }
            const DownloadChunk chunk(bean->bEof, bean->readSize, *bean->buffer, total);
            // destroy() frees what the runtime deserialized, bean included; the chunk already owns
            // its decoded bytes, and bean must not be used below.
            proxy_->destroy();
            if (!file.write(chunk.bytes().data(), static_cast<std::streamsize>(chunk.bytes().size()))) {
                throw std::runtime_error("cannot write " + localPath_);
            }
            total = chunk.totalAfter();
            downloadCount.store(total);
            // After chunks of 40000 and 25000 bytes the requests have asked for positions 0 and
            // 40000, and the next asks for 65000.
            request_.position = total;
            if (chunk.last()) {
                result = 1;
                break;
            }
            file.flush();
            pause_(chunkPause);
            if (!exchange(chunkPause)) {
                break;
            }
        }
    } catch (const std::exception& error) {
        std::cout << error.what() << std::endl;
    }
    return result;
}

bool ChunkedDownload::exchange(std::chrono::milliseconds retryPause) {
    for (int attempt = 0;; ++attempt) {
        // Taken anew for each attempt, so that earlier failures and pauses do not count as a
        // stall.
        const auto start = std::chrono::steady_clock::now();
        if (proxy_->downLoadLargeFile(&request_, response_) == 0) {
            return true;
        }
        proxy_->soap_print_fault(stderr);
        // The runtime tells a wait that ran out from a close by nothing but the time it took.
        if (std::chrono::steady_clock::now() - start >= receiveWait_) {
            std::fprintf(stderr, "The update service sent nothing for %.1f s: the download stops.\n",
                         std::chrono::duration<double>(receiveWait_).count());
            return false;
        }
        // Attempts 0 to 3 make four sends with three pauses between them, 900 ms in all for the
        // first request.
        if (attempt == retries) {
            return false;
        }
        pause_(retryPause);
    }
}

}  // namespace skylift
