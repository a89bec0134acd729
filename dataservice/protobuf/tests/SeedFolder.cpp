/*
 * Writes named byte strings as files into a folder given on the command line, stopping at the
 * first one that fails.
 */
#include "SeedFolder.h"

#include <fstream>
#include <iostream>

namespace norvane::tessel::comm::test {

int WriteSeedFolder(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& seeds)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <seed folder>\n";
        return 2;
    }
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(std::string(argv[1]) + "/" + name + ".bin", std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A file that did not open leaves the stream failed, so this one check covers the opening
        // as well as the write call.
        if (!out) {
            std::cerr << "cannot write " << name << " into " << argv[1] << '\n';
            return 1;
        }
    }
    std::cout << seeds.size() << " seeds in " << argv[1] << '\n';
    return 0;
}

}  // namespace norvane::tessel::comm::test
