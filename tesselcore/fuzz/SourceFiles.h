#pragma once
// What the framework's seed programs share: the product's files of one extension under the
// resources folder, as seeds named by their paths.

#include "SeedWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace norvane::tessel::fuzz {

inline std::string ReadSource(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each file of the extension under resources/, named by its path with '/' as '_'.
inline kestu::fuzz::Seeds ResourceFiles(const std::string& extension) {
    const std::filesystem::path root = std::filesystem::path(VARSELEX_SOURCE_DIR) / "resources";
    kestu::fuzz::Seeds seeds;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            std::string name = std::filesystem::relative(entry.path(), root).string();
            std::replace(name.begin(), name.end(), '/', '_');
            seeds.emplace_back(name, ReadSource(entry.path()));
        }
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

}  // namespace norvane::tessel::fuzz
