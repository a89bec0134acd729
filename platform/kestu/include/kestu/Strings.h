#pragma once
// Small text helpers of the vendor utilities.

#include <string>
#include <vector>

namespace kestu {

// A-Z to a-z; every other byte unchanged.
std::string toLower(const std::string& text);

// The text without the blanks " \t\r\n" at its start and its end.
std::string trimWhiteSpaces(const std::string& text);

// Appends the pieces between the separators to pieces, in order, leaving out empty ones. An
// empty separator gives the whole text as one piece.
void split(std::vector<std::string>& pieces, const std::string& text, const std::string& separator);

}  // namespace kestu
