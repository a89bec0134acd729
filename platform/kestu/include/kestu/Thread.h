#pragma once
// Thread helpers of the vendor utilities.

#include <pthread.h>

#include <string>

namespace kestu {

// Names the thread (the calling one for the first form) for debuggers and ps. Linux keeps 15
// bytes of a name: a longer one is cut there, at the start of a character.
void setThreadName(const std::string& name);
void setThreadName(pthread_t thread, const std::string& name);

// Blocks the calling thread for the given milliseconds (at the most about 31 years); nothing
// for 0, a negative or NaN.
void sleep(double milliseconds);

}  // namespace kestu
