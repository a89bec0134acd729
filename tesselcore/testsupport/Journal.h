#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {

// Lines that code on several threads writes in the order it happens, for a test to read.
class Journal {
public:
    void Write(std::string line)
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The lines so far, leaving the journal empty.
    std::vector<std::string> Take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace norvane::tessel::test
