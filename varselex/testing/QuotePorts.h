#pragma once

#include "varselex/testing/TempProgramFolder.h"

#include <vector>

namespace norvane::tessel::test {

// Points the quote servers of the program folder's config.json at the ports, in order (0: a free one,
// which an exchange embedded in the program takes); the configuration stays encrypted at rest.
void UseQuotePorts(const TempProgramFolder& program, const std::vector<int>& ports);

}  // namespace norvane::tessel::test
