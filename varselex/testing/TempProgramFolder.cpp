/*
 * Builds a private copy of the built Resources and points the process at it: the resource loader's
 * base URL, the hearthkit home path and the current directory. The constructor saves the old base
 * URL and directory, and the destructor puts them back before the temporary folder member goes.
 * These are settings of the whole process, so two such folders alive at once have to end in the
 * reverse order of their making.
 */
#include "varselex/testing/TempProgramFolder.h"

#include "hearthkit/hearthkit.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <algorithm>
#include <stdexcept>

namespace norvane::tessel::test {

namespace {

namespace fs = std::filesystem;

// What the program writes into its Resources, and the folders other tests make there while they run.
bool IsShipped(const fs::path& name)
{
    const std::string text = name.string();
    return text != "cache" && text != "log" && !text.starts_with("test-") && !text.starts_with("local-storage");
}

}  // namespace

fs::path TempProgramFolder::BuiltResources()
{
    return fs::path(Utility::ConvertString(Utility::GetBaseUrl())) / "Resources";
}

std::vector<fs::path> TempProgramFolder::ShippedFiles()
{
    const fs::path source = BuiltResources();
    if (!fs::is_directory(source)) {
        throw std::runtime_error("no built Resources at " + source.string());
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& top : fs::directory_iterator(source)) {
        if (!IsShipped(top.path().filename())) {
            continue;
        }
        // Files directly in Resources are taken here; the recursive walk below is for folders
        // only.
        if (top.is_regular_file()) {
            files.push_back(top.path().filename());
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top.path())) {
            const fs::path file = fs::relative(entry.path(), source);
            // The plain configuration exists only while a guard of it lives.
            if (entry.is_regular_file() && file != fs::path("config") / "config.json") {
                files.push_back(file);
            }
        }
    }
    // Directory iteration has no defined order; sorting gives callers the same list on each run.
    std::sort(files.begin(), files.end());
    return files;
}

TempProgramFolder::TempProgramFolder()
{
    for (const fs::path& file : ShippedFiles()) {
        fs::create_directories((Resources() / file).parent_path());
        fs::copy_file(BuiltResources() / file, Resources() / file);
    }
    fs::create_directories(Resources() / "cache");
    fs::create_directories(Resources() / "log");

    loader_ = ResourceLoader::GetInstance();
    if (loader_ == nullptr) {
        ResourceLoader::CreateInstance();
        loader_ = ResourceLoader::GetInstance();
        // Remembered so that the destructor releases only a loader made here, not one that was
        // already in place.
        ownLoader_ = true;
    }
    previousBaseUrl_ = loader_->GetBaseUrl();
    loader_->SetBaseUrl(folder_.BaseUrl());
    hearthkit::SetHomePath(Path());
    previousDirectory_ = fs::current_path();
    fs::current_path(Path());
}

TempProgramFolder::~TempProgramFolder()
{
    // The error code overload keeps a vanished directory from throwing out of the destructor.
    std::error_code ignored;
    // Leaves the temporary folder first: folder_ is destroyed after this body, and some platforms
    // refuse to remove a current directory.
    fs::current_path(previousDirectory_, ignored);
    hearthkit::SetHomePath({});
    loader_->SetBaseUrl(previousBaseUrl_);
    // Our reference goes before the instance is released.
    loader_.reset();
    if (ownLoader_) {
        ResourceLoader::ReleaseInstance();
    }
}

fs::path TempProgramFolder::File(const std::string& resourcePath) const
{
    // Drops one leading slash, since joining an absolute path would replace Resources() instead of
    // extending it.
    return Resources() / resourcePath.substr(resourcePath.starts_with('/') ? 1 : 0);
}

}  // namespace norvane::tessel::test
