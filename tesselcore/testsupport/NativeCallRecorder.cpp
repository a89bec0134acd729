/*
 * Keeps the calls and the scripted answers under one mutex, so that a test can script and read
 * while the window thread handles calls.
 */
#include "tesselcore/testsupport/NativeCallRecorder.h"

#include "tesselcore/runtime/Utility.h"

#include <optional>

namespace norvane::tessel::test {

void NativeCallRecorder::Answer(const std::wstring& name, const std::wstring& param, const std::wstring& result)
{
    std::lock_guard lock(mutex_);
    // Scripting the same name and parameter again replaces the earlier result.
    answers_[{name, param}] = result;
}

std::vector<NativeCallRecorder::Call> NativeCallRecorder::Calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<NativeCallRecorder::Call> NativeCallRecorder::Take()
{
    std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
}

void NativeCallRecorder::Handle(const std::wstring& name, const std::wstring& param, const Window::Reply& reply)
{
    std::optional<std::wstring> answer;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({name, param});
        const auto found = answers_.find({name, param});
        if (found != answers_.end()) {
            answer = found->second;
        }
    }
    // Replies from a copy once the lock is released, so that code run by the reply can use the
    // recorder without a deadlock.
    if (answer && reply) {
        reply(*answer);
    }
}

void PrintTo(const NativeCallRecorder::Call& call, std::ostream* out)
{
    *out << Utility::ConvertString(call.name) << "(" << Utility::ConvertString(call.param) << ")";
}

}  // namespace norvane::tessel::test
