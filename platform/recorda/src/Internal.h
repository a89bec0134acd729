#pragma once
// Helpers shared by the record model's sources.

#include <string>

namespace rqservice::recorda {

// Counts how deep records nest on this thread while it lives.
class NestingGuard {
public:
    NestingGuard();
    ~NestingGuard();
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

    bool tooDeep() const;
};

void logWarning(const std::string& message);

}  // namespace rqservice::recorda
