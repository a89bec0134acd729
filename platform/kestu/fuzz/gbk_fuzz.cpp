// Both code-page conversions over arbitrary bytes: a failure leaves the text as it was, and GBK
// made from UTF-8 converts back.

#include <kestu/Charset.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string gbk = input;
    if (kestu::safeUtf82Gbk(gbk) == 0) {
        if (kestu::safeGbk2Utf8(gbk) != 0) {
            std::abort();
        }
    } else if (gbk != input) {
        std::abort();
    }
    std::string utf8 = input;
    if (kestu::safeGbk2Utf8(utf8) != 0 && utf8 != input) {
        std::abort();
    }
    kestu::wsToString(kestu::sToWString(input));
    return 0;
}
