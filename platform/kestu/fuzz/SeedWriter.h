#pragma once
// What the seed programs of the stand-ins' fuzz targets share: their one argument names the folder
// that each named seed is written into.

#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace kestu::fuzz {

using Seeds = std::vector<std::pair<std::string, std::string>>;

inline int writeSeeds(int argc, char** argv, const Seeds& seeds) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <seed folder>\n";
        return 2;
    }
    for (const auto& [name, bytes] : seeds) {
        std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary) << bytes;
    }
    std::cout << seeds.size() << " seeds in " << argv[1] << '\n';
    return 0;
}

}  // namespace kestu::fuzz
