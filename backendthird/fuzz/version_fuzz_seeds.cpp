// Writes the seed corpus of the version-answer fuzz target into the folder given: answers with and
// without a new version and a size, separators alone, sizes that are no 32-bit number, and texts that
// are UTF-8 and that are not.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::pair<const char*, std::string> seeds[] = {
        {"five-fields", "0001;2.0;a;b;1234"},
        {"no-new-version", "0000"},
        {"separators-only", ";;;"},
        {"empty", ""},
        {"size-not-a-number", "0001;2.0;a;b;12x"},
        {"size-past-32-bits", "0001;2.0;a;b;2147483648"},
        {"negative-size", "0001;2.0;a;b;-5"},
        {"empty-fields", ";0001;;2.0;;a;b;77;extra;"},
        {"status-not-utf8", "\xff\xfe;2.0;a;b;5"},
        {"utf8-texts", "\xe6\x9b\xb4\xe6\x96\xb0;2.0\xc3\xa9;a;b;100000"},
        {"cut-utf8", "0001;\xe6\x9b;a;b;1"},
    };
    for (const auto& [name, bytes] : seeds) {
        std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::printf("%zu seeds in %s\n", std::size(seeds), folder.c_str());
    return 0;
}
