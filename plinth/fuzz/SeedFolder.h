#pragma once
// What the seed writers of the fuzz targets share: the folder their one argument names, the
// library's record types registered before any seed is made, and one file per seed.

#include "registration/regist.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <string>

namespace rqservice::fuzz {

class SeedFolder {
public:
    explicit SeedFolder(std::string path) : m_path(std::move(path)) {}

    void save(const std::string& fileName, const std::string& bytes) {
        std::ofstream out(m_path + "/" + fileName, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ++m_saved;
    }

    const std::string& path() const { return m_path; }
    int saved() const { return m_saved; }

private:
    std::string m_path;
    int m_saved = 0;
};

// The main function of a seed writer: checks the arguments, registers the types, then lets
// write fill the folder.
inline int writeSeeds(int argc, char** argv, const std::function<void(SeedFolder&)>& write) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <seed folder>\n";
        return 2;
    }
    regist_StructsBase();
    regist_RQServiceCommon();
    SeedFolder folder(argv[1]);
    write(folder);
    std::cout << folder.saved() << " seeds in " << folder.path() << '\n';
    return 0;
}

}  // namespace rqservice::fuzz
