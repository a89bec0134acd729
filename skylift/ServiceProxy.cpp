#include "skylift/ServiceProxy.h"

// libgsoap++ takes the namespace table by its name when it loads.
#pragma GCC visibility push(default)
#include "UpWellServiceSoapBinding.nsmap"
#pragma GCC visibility pop

#include <atomic>
#include <sys/socket.h>

namespace skylift {

namespace {

constexpr int connectWaitSeconds = 1;
constexpr int socketBufferBytes = 65537;

std::atomic<std::chrono::microseconds::rep> transferWaitMicroseconds{std::chrono::microseconds(std::chrono::seconds(60)).count()};

// The runtime's form of a wait: whole seconds when positive, microseconds when negative.
int runtimeWait(std::chrono::microseconds wait) {
    if (wait % std::chrono::seconds(1) == std::chrono::microseconds::zero()) {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
    }
    return -static_cast<int>(wait.count());
}

}  // namespace

ServiceProxy::ServiceProxy(std::string endpoint)
    : endpoint_(std::move(endpoint)), proxy_(std::make_unique<UpWellServiceSoapBindingProxy>()) {
    proxy_->soap_endpoint = endpoint_.c_str();
    proxy_->connect_timeout = connectWaitSeconds;
    proxy_->sndbuf = socketBufferBytes;
    proxy_->rcvbuf = socketBufferBytes;
    proxy_->socket_flags = MSG_NOSIGNAL;
    const int wait = runtimeWait(transferWait());
    proxy_->send_timeout = wait;
    proxy_->recv_timeout = wait;
}

std::chrono::microseconds ServiceProxy::transferWait() {
    return std::chrono::microseconds(transferWaitMicroseconds.load());
}

void ServiceProxy::setTransferWait(std::chrono::microseconds wait) { transferWaitMicroseconds.store(wait.count()); }

}  // namespace skylift
