#pragma once

#include <optional>

// The system cursor (an IDC_ number) that shows a framework cursor number; none when the number hides
// the cursor (1, or a number above 34).
std::optional<int> SystemCursorOf(int cursorNumber);
