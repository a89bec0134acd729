/*
 * Converts UTF-8 bytes to wide text and cuts it into names at runs of white space. The conversion
 * comes first, so the split works on whole wide characters; a failed one leaves the text empty and
 * the loop never starts.
 */
#include "skylift/BondNames.h"

#include <boost/locale/encoding_utf.hpp>

#include <iostream>

namespace skylift {

namespace {

constexpr std::wstring_view whiteSpace = L" \t\n\v\f\r";

}  // namespace

std::vector<std::wstring> BondNames::parse(const std::string& utf8) {
    std::wstring text;
    try {
        text = boost::locale::conv::utf_to_utf<wchar_t>(utf8, boost::locale::conv::stop);
    } catch (const boost::locale::conv::conversion_error& error) {
        std::cerr << error.what() << std::endl;
    }
    std::vector<std::wstring> names;
    std::size_t start = text.find_first_not_of(whiteSpace);
    while (start != std::wstring::npos) {
        const std::size_t end = text.find_first_of(whiteSpace, start);
        // For the last name end may be npos; substr then stops at the end of the text, and the
        // next search from npos finds nothing, which ends the loop.
        names.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(whiteSpace, end);
    }
    return names;
}

}  // namespace skylift
