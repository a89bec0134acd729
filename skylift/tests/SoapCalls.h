#pragma once

#include "skylift/ServiceProxy.h"

#include <chrono>
#include <optional>
#include <string>

namespace skylift::testing {

// What one text operation answered through a helper-made proxy.
struct TextCall {
    int code = 0;
    std::string text;
    std::string report;
};

// What one "downLoadLargeFile" answered through a helper-made proxy.
struct ChunkCall {
    int code = 0;
    bool bean = false;
    int bEof = 0;
    std::optional<std::string> buffer;
    long long readSize = 0;
    std::string report;
};

// Shortens the send and receive waits of the proxies made while it lives.
class ShortTransferWait {
public:
    explicit ShortTransferWait(std::chrono::microseconds wait) : saved_(ServiceProxy::transferWait()) {
        ServiceProxy::setTransferWait(wait);
    }
    ~ShortTransferWait() { ServiceProxy::setTransferWait(saved_); }

private:
    std::chrono::microseconds saved_;
};

// The runtime's error report of the proxy's last call, as soap_print_fault writes it.
std::string faultReport(ServiceProxy& proxy);

// An HTTP answer of the operation whose Return element holds the content, under the peer's prefixes.
std::string returnAnswer(const std::string& operation, const std::string& returnContent);
// An HTTP answer of "downLoadLargeFile" whose bean holds the content; the prefixes xsi and xsd are declared.
std::string chunkAnswer(const std::string& beanContent);

TextCall getAppUpdateFileInfo(const std::string& endpoint, const std::string& userID = "u",
                              const std::string& clientID = "c", const std::string& versionNo = "1.0");
ChunkCall downLoadLargeFile(const std::string& endpoint, const std::string& versionNo = "2.0.1", long long position = 0);
TextCall judgeDownloadIsSuccess(const std::string& endpoint, const std::string& md5, const std::string& userID = "u");

}  // namespace skylift::testing
