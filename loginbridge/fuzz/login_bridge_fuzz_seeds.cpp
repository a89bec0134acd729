// Seeds of login-bridge: status texts as the SDK reports them, and picture bytes.

#include <SeedWriter.h>

#include <string>

int main(int argc, char** argv)
{
    std::string picture("\x89PNG\r\n\x1a\n", 8);
    // 8 + 1400 = 1408 bytes, above the 1024 that a picture handler receives, so this seed reaches
    // the cut.
    picture.append(1400, '\x55');
    // The fuzz target takes the first byte as the number, so "\x0C" makes "login-success" a status
    // 12.
    return kestu::fuzz::writeSeeds(
        argc, argv,
        {
            {"disconnected", "\x01\xE8\xBF\x9E\xE6\x8E\xA5\xE5\xB7\xB2\xE6\x96\xAD\xE5\xBC\x80"},
            {"login-success", "\x0Cu1 \xE7\x99\xBB\xE5\xBD\x95\xE6\x88\x90\xE5\x8A\x9F,L2"},
            {"outside-gbk", "\x0E\xC3\xA4\xF0\x9F\x98\x80"},
            {"broken-utf8", "\x0E\xE4\xB8\xFF\xC0\x80\xED\xA0\x80"},
            {"with-zero", std::string("\x10" "ab\0cd", 6)},
            {"picture", picture},
            {"empty", ""},
        });
}
