/*
 * Small byte-string helpers: ASCII lower-casing, trimming of blanks and splitting at a separator.
 */
#include "kestu/Strings.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/finder.hpp>
#include <boost/algorithm/string/iter_find.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <locale>

namespace kestu {

std::string toLower(const std::string& text) {
    // The classic locale's tolower changes ASCII only, whatever the process locale is.
    return boost::algorithm::to_lower_copy(text, std::locale::classic());
}

std::string trimWhiteSpaces(const std::string& text) {
    return boost::algorithm::trim_copy_if(text, boost::algorithm::is_any_of(" \t\r\n"));
}

void split(std::vector<std::string>& pieces, const std::string& text, const std::string& separator) {
    // An empty separator cannot cut anything, so a non-empty text is appended whole and an empty
    // one adds nothing.
    if (separator.empty()) {
        if (!text.empty()) {
            pieces.push_back(text);
        }
        return;
    }
    std::vector<std::string> found;
    boost::algorithm::iter_split(found, text, boost::algorithm::first_finder(separator));
    for (std::string& piece : found) {
        // Doubled, leading and trailing separators give empty pieces, which are dropped: ";x;"
        // adds only "x". Earlier contents of pieces stay.
        if (!piece.empty()) {
            pieces.push_back(std::move(piece));
        }
    }
}

}  // namespace kestu
