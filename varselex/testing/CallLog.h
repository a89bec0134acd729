#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// One call that a fake received: the operation's name and its arguments as text (wide texts in UTF-8,
// numbers in decimal, flags as true or false).
struct Call {
    std::string name;
    std::vector<std::string> arguments;

    // "name(argument, argument)".
    std::string Text() const;
    bool operator==(const Call&) const = default;
};

// Arguments as calls hold them.
std::string Argument(const std::wstring& text);
std::string Argument(bool flag);
// A NUL-terminated text, or "null".
std::string Argument(const char* text);

// The calls a fake received, oldest first, kept in memory for the test that reads them. Safe to use
// from any thread.
class CallLog {
public:
    void Add(std::string name, std::vector<std::string> arguments = {});
    std::vector<Call> Calls() const;
    // The calls of one operation.
    std::vector<Call> CallsOf(const std::string& name) const;
    // The texts of the calls, or of the calls of one operation.
    std::vector<std::string> Texts() const;
    std::vector<std::string> TextsOf(const std::string& name) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

}  // namespace norvane::tessel::test
