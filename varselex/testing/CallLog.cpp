/*
 * Keeps the calls made to a fake and turns them into texts that a test can compare. Fakes convert
 * their arguments with Argument and hand them to Add, from whichever thread they are called on.
 * The reading methods build on Calls, which copies the list under the mutex, so filtering and
 * formatting run without the lock.
 */
#include "varselex/testing/CallLog.h"

#include "tesselcore/runtime/Utility.h"

namespace norvane::tessel::test {

namespace {

std::vector<std::string> TextsOfCalls(const std::vector<Call>& calls)
{
    std::vector<std::string> texts;
    for (const Call& call : calls) {
        texts.push_back(call.Text());
    }
    return texts;
}

}  // namespace

std::string Argument(const std::wstring& text)
{
    return Utility::ConvertString(text);
}

std::string Argument(bool flag)
{
    return flag ? "true" : "false";
}

std::string Argument(const char* text)
{
    // Building a std::string from a null pointer is undefined, hence the check.
    return text != nullptr ? std::string(text) : std::string("null");
}

std::string Call::Text() const
{
    std::string text = name + "(";
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        // Name "Login" with "a" and "b" gives "Login(a, b)"; no arguments give "Login()".
        text += (index == 0 ? "" : ", ") + arguments[index];
    }
    return text + ")";
}

void CallLog::Add(std::string name, std::vector<std::string> arguments)
{
    const std::lock_guard lock(mutex_);
    calls_.push_back({std::move(name), std::move(arguments)});
}

std::vector<Call> CallLog::Calls() const
{
    const std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<Call> CallLog::CallsOf(const std::string& name) const
{
    std::vector<Call> found;
    // The loop runs over a copy, so moving calls out of it leaves the log whole. Calls takes the
    // lock itself; holding it here too would deadlock.
    for (Call& call : Calls()) {
        if (call.name == name) {
            found.push_back(std::move(call));
        }
    }
    return found;
}

std::vector<std::string> CallLog::Texts() const
{
    return TextsOfCalls(Calls());
}

std::vector<std::string> CallLog::TextsOf(const std::string& name) const
{
    return TextsOfCalls(CallsOf(name));
}

void CallLog::Clear()
{
    const std::lock_guard lock(mutex_);
    calls_.clear();
}

}  // namespace norvane::tessel::test
