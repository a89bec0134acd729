#include "skylift/ServiceProxy.h"

// libgsoap++ takes the namespace table by its name when it loads.
#pragma GCC visibility push(default)
#include "UpWellServiceSoapBinding.nsmap"
#pragma GCC visibility pop

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>

namespace skylift {

namespace {

constexpr int connectWaitSeconds = 1;
constexpr int socketBufferBytes = 65537;
// Far above any answer of the service (a package chunk is tens of KiB as Base64).
constexpr unsigned long long answerLimitBytes = 64ull * 1024 * 1024;

using HeaderParser = int (*)(struct soap*, const char*, const char*);
// The runtime's own parser, the same for every context; kept by each proxy as it is made.
std::atomic<HeaderParser> runtimeHeaderParser{nullptr};

// An answer whose Content-Length claims more than the limit is refused at its header: the runtime
// would allocate the claimed length for the body of an error answer before reading a byte of it.
int parseHeaderWithinLimit(struct soap* soap, const char* key, const char* value) {
    if (soap_tag_cmp(key, "Content-Length") == 0) {
        errno = 0;
        char* end = nullptr;
        const unsigned long long length = std::strtoull(value, &end, 10);
        if (errno == ERANGE || length > answerLimitBytes) {
            return soap->error = SOAP_LENGTH;
        }
    }
    return runtimeHeaderParser.load()(soap, key, value);
}

std::atomic<std::chrono::microseconds::rep> transferWaitMicroseconds{std::chrono::microseconds(std::chrono::seconds(60)).count()};

// The runtime's form of a wait: whole seconds when positive, microseconds when negative.
int runtimeWait(std::chrono::microseconds wait) {
    if (wait % std::chrono::seconds(1) == std::chrono::microseconds::zero()) {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
    }
    return -static_cast<int>(wait.count());
}

}  // namespace

ServiceProxy::ServiceProxy(std::string endpoint) : ServiceProxy(std::move(endpoint), transferWait()) {}

ServiceProxy::ServiceProxy(std::string endpoint, std::chrono::microseconds receiveWait)
    : endpoint_(std::move(endpoint)), proxy_(std::make_unique<UpWellServiceSoapBindingProxy>()) {
    proxy_->soap_endpoint = endpoint_.c_str();
    proxy_->connect_timeout = connectWaitSeconds;
    proxy_->sndbuf = socketBufferBytes;
    proxy_->rcvbuf = socketBufferBytes;
    proxy_->socket_flags = MSG_NOSIGNAL;
    // The limit of an answer that comes without a length, such as a chunked one.
    proxy_->recv_maxlength = answerLimitBytes;
    runtimeHeaderParser.store(proxy_->fparsehdr);
    proxy_->fparsehdr = parseHeaderWithinLimit;
    proxy_->send_timeout = runtimeWait(transferWait());
    proxy_->recv_timeout = runtimeWait(std::min(transferWait(), receiveWait));
}

std::chrono::microseconds ServiceProxy::transferWait() {
    return std::chrono::microseconds(transferWaitMicroseconds.load());
}

void ServiceProxy::setTransferWait(std::chrono::microseconds wait) { transferWaitMicroseconds.store(wait.count()); }

}  // namespace skylift
