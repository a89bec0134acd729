// Writes the seed corpus of the update-answer fuzz target into the folder given: Base64 texts of
// the client's rule, chunks as the service sends them, and bond-name lists.

#include "AnswerInput.h"

#include <fstream>
#include <iostream>
#include <string>
#include <utility>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <seed folder>\n";
        return 2;
    }
    using skylift::fuzz::ChunkInput;
    const std::pair<const char*, std::string> seeds[] = {
        {"base64", "QUJD"},
        {"base64-padded", "AQIDBA=="},
        {"base64-inner-padding", "QU=JD"},
        {"bond-list", "5Zu95YC6IOS8geWAugnovazlgLo="},
        {"bond-list-plain", "\xe5\x9b\xbd\xe5\x80\xba \xe4\xbc\x81\xe5\x80\xba\t\xe8\xbd\xac\xe5\x80\xba"},
        {"chunk", ChunkInput{0, 3, "QUJD"}.bytes()},
        {"chunk-last", ChunkInput{1, 4, "AQIDBA=="}.bytes()},
        {"chunk-negative", ChunkInput{0, -5, "QUJD"}.bytes()},
        {"chunk-oversized", ChunkInput{0, 9, "QUJD"}.bytes()},
        {"chunk-empty", ChunkInput{0, 0, ""}.bytes()},
    };
    for (const auto& [name, bytes] : seeds) {
        std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary) << bytes;
    }
    std::cout << std::size(seeds) << " seeds in " << argv[1] << '\n';
    return 0;
}
