#pragma once

#include "tesselcore/testsupport/TestSupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel {
class ResourceLoader;
}

namespace norvane::tessel::test {

// The program's folder for one test: a temporary folder holding a copy of the shipped files of the
// built Resources (its cache/ and log/ folders empty), which becomes the resource loader's base
// folder, the home folder of the files kept encrypted at rest (FileEncrypter) and the current
// directory, as the installed program's folder is. Everything is put back, and the folder removed,
// when it ends. Needs no started library: without a resource loader it makes one for its life.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    const std::filesystem::path& Path() const { return folder_.Path(); }
    std::filesystem::path Resources() const { return Path() / "Resources"; }
    // The file of a resource path such as "/config/dornsdk.ini".
    std::filesystem::path File(const std::string& resourcePath) const;

    // The Resources beside the test programs, which the copy comes from.
    static std::filesystem::path BuiltResources();
    // The files the build ships there, relative to it, in name order: not what the program or other
    // tests write there while they run.
    static std::vector<std::filesystem::path> ShippedFiles();

private:
    TempFolder folder_;
    std::filesystem::path previousDirectory_;
    std::shared_ptr<ResourceLoader> loader_;
    std::wstring previousBaseUrl_;
    bool ownLoader_ = false;
};

}  // namespace norvane::tessel::test
