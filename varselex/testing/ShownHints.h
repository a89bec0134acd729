#pragma once

#include "tesselcore/testsupport/PageHarness.h"

#include <string>
#include <vector>

namespace norvane::tessel::test {

// The hint boxes a page shows, each as "title|text|type" (UTF-8), the type told by the box's icon:
// 1 information, 2 warning, 3 error, 4 success, 0 any other.
std::vector<std::string> ShownHints(PageHarness& harness);

}  // namespace norvane::tessel::test
