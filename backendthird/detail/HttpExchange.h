#pragma once

#include "backendthird/detail/ProbeOptions.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace backendthird::detail {

// The HTTP request a probe sends once its connection is up, directly or through a proxy, and the start
// of the answer it reads back (at most kAnswerLimit bytes).
class HttpExchange {
public:
    static constexpr std::size_t kAnswerLimit = 1024;

    struct Answer {
        // Zero when the first line carries no status code (or nothing came).
        int status = 0;
        std::size_t bytes = 0;
        // From the request's send to the answer's end, its limit or the time-out.
        double milliseconds = 0;
    };

    explicit HttpExchange(const ProbeOptions& options);

    // "http://host:port/path", the page the request asks for.
    const std::string& PageAddress() const { return page_; }
    const std::string& Request() const { return request_; }
    // Sends the request on a connected socket and reads until the peer closes, the limit is reached or
    // timeout has passed.
    Answer Run(int descriptor, std::chrono::milliseconds timeout) const;

    // The status code of an answer's first line ("HTTP/1.1 200 OK" gives 200), else 0.
    static int StatusOf(const std::string& answer);

private:
    std::string page_;
    std::string request_;
};

}  // namespace backendthird::detail
