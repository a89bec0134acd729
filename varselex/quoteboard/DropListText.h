#pragma once

#include <string>
#include <vector>

namespace norvane::tessel::test {

// The JSON text of a drop-down's entries: {"list":[{"id":0,"text":first},{"id":1,"text":second},...]},
// compact, every text written unchanged (escaped as JSON strings need).
std::wstring BuildDropListJson(const std::vector<std::wstring>& items);

}  // namespace norvane::tessel::test
