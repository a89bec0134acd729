/*
 * Tracks nesting depth per thread through NestingGuard and writes warnings to stderr.
 */
#include "Internal.h"

#include "recorda/recorda.h"

#include <iostream>

namespace rqservice::recorda {

namespace {
thread_local int nestingDepth = 0;
}

NestingGuard::NestingGuard() { ++nestingDepth; }

NestingGuard::~NestingGuard() { --nestingDepth; }

// The guard has already counted itself, so depth 64 passes and 65 is refused.
bool NestingGuard::tooDeep() const { return nestingDepth > maxNestingDepth; }

void logWarning(const std::string& message) { std::cerr << "recorda: " << message << '\n'; }

}  // namespace rqservice::recorda
