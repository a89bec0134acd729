#pragma once

#include "tesselcore/runtime/Window.h"

#include <map>
#include <ostream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {

// Stands in for a host's native-call handler: records every call of the page, name and parameter, in
// the order they come, and answers the ones a test scripted; the others stay unanswered, as a host that
// ignores a command leaves them.
class NativeCallRecorder {
public:
    struct Call {
        std::wstring name;
        std::wstring param;

        bool operator==(const Call&) const = default;
    };

    // Every later call of that name and parameter is answered with result.
    void Answer(const std::wstring& name, const std::wstring& param, const std::wstring& result);
    std::vector<Call> Calls() const;
    // The calls so far, leaving none.
    std::vector<Call> Take();

    // The handler to install with Window::SetNativeCallHandler; runs on the window thread.
    void Handle(const std::wstring& name, const std::wstring& param, const Window::Reply& reply);

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> answers_;
};

// Prints a call as "name(param)" in test messages.
void PrintTo(const NativeCallRecorder::Call& call, std::ostream* out);

}  // namespace norvane::tessel::test
