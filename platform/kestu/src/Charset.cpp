#include "kestu/Charset.h"

#include <boost/locale/encoding_utf.hpp>

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace kestu {

namespace {

struct IconvCloser {
    void operator()(void* descriptor) const { iconv_close(static_cast<iconv_t>(descriptor)); }
};

int convertWhole(std::string& text, const char* to, const char* from) {
    const iconv_t opened = iconv_open(to, from);
    if (opened == reinterpret_cast<iconv_t>(-1)) {
        return -1;
    }
    const std::unique_ptr<void, IconvCloser> descriptor(opened);
    // GBK to UTF-8 grows a character from two bytes to three at the most.
    std::string converted(text.size() * 3 / 2 + 4, '\0');
    char* in = text.data();
    std::size_t inLeft = text.size();
    char* out = converted.data();
    std::size_t outLeft = converted.size();
    while (iconv(opened, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        if (errno != E2BIG) {
            return -1;
        }
        const std::size_t written = converted.size() - outLeft;
        converted.resize(converted.size() * 2);
        out = converted.data() + written;
        outLeft = converted.size() - written;
    }
    converted.resize(converted.size() - outLeft);
    text.swap(converted);
    return 0;
}

}  // namespace

int safeUtf82Gbk(std::string& text) {
    return convertWhole(text, "GBK", "UTF-8");
}

int safeGbk2Utf8(std::string& text) {
    return convertWhole(text, "UTF-8", "GBK");
}

std::wstring sToWString(const std::string& text) {
    return boost::locale::conv::utf_to_utf<wchar_t>(text, boost::locale::conv::skip);
}

std::string wsToString(const std::wstring& text) {
    return boost::locale::conv::utf_to_utf<char>(text, boost::locale::conv::skip);
}

}  // namespace kestu
