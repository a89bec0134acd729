// Seeds of standins-gbk: texts of the login SDK in UTF-8 and in GBK, and broken sequences.

#include "SeedWriter.h"

int main(int argc, char** argv) {
    return kestu::fuzz::writeSeeds(argc, argv, {
        {"utf8-disconnected", "连接已断开"},
        {"utf8-switched", "交易服务器地址已切换到：a:127.0.0.1:5000"},
        {"gbk-disconnected", "\xC1\xAC\xBD\xD3\xD2\xD1\xB6\xCF\xBF\xAA"},
        {"cut-utf8", "\xE8\xBF"},
        {"cut-gbk", "\xC1"},
        {"emoji", "\xF0\x9F\x98\x80"},
        {"ascii", "login user01"},
    });
}
