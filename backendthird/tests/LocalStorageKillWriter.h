#pragma once

#include <string>

namespace backendthird::test {

// The keys the local-storage writer sets, and the value of a key in the writer's round n: every
// round changes every key, and the values' lengths differ from round to round.
constexpr int kKillWriterKeys = 16;
std::wstring KillWriterKey(int key);
std::wstring KillWriterValue(int key, long round);
// The configuration the writer reads in each round: large enough that kills fall in its decryption.
std::string KillWriterConfig();

}  // namespace backendthird::test
