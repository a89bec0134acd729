#pragma once

#include "soapUpWellServiceSoapBindingProxy.h"

#include <chrono>
#include <memory>
#include <string>

namespace skylift {

// A proxy of the update service aimed at one endpoint, which it keeps alive for the proxy, with the
// settings of every call: a 1 s connect wait, socket buffers of 65537 bytes, sends that fail instead
// of raising SIGPIPE, and bounded send and receive waits.
class ServiceProxy {
public:
    explicit ServiceProxy(std::string endpoint);
    // A proxy whose receive waits at most receiveWait, or the transfer wait when that is shorter.
    ServiceProxy(std::string endpoint, std::chrono::microseconds receiveWait);
    ServiceProxy(const ServiceProxy&) = delete;
    ServiceProxy& operator=(const ServiceProxy&) = delete;

    UpWellServiceSoapBindingProxy* operator->() const { return proxy_.get(); }
    UpWellServiceSoapBindingProxy& operator*() const { return *proxy_; }

    // The send and receive wait of the proxies made from now on: 60 s unless a test shortens it.
    // The runtime's receive wait is a wait for the next bytes, so that a slow answer that keeps
    // coming never runs out of it.
    static std::chrono::microseconds transferWait();
    static void setTransferWait(std::chrono::microseconds wait);

private:
    std::string endpoint_;
    std::unique_ptr<UpWellServiceSoapBindingProxy> proxy_;
};

}  // namespace skylift
