/*
 * Replaces and tidies up files named by resource paths. Both public functions resolve the path
 * through the resource loader and derive the same temporary name from it, which is how the later
 * cleanup finds what an interrupted replacement left.
 */
#include "dataservice/service/LocalStorageFile.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace norvane::tessel::dataservice::detail {

namespace {

std::filesystem::path FileOf(const std::wstring& path)
{
    const std::shared_ptr<ResourceLoader> loader = ResourceLoader::GetInstance();
    if (loader == nullptr) {
        throw Exception(L"StatusError: The library is not started: there is no resource loader.");
    }
    return std::filesystem::path(Utility::ConvertString(loader->GetFilePath(path, false)));
}

// Appends to the file name itself, so "local-storage" gives "local-storage.tmp" in the same
// folder, which keeps the rename within one directory.
std::filesystem::path TemporaryOf(const std::filesystem::path& file)
{
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    return temporary;
}

Exception SaveFailure(const std::wstring& path, const wchar_t* reason)
{
    return Exception(L"IOError: Failed to save file '" + path + L"': " + reason + L".");
}

// Continues after short writes and interrupted calls: if 6 of 10 bytes are taken, the next call
// offers the 4 bytes from offset 6.
bool WriteAll(int descriptor, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename in the folder durable; a folder that cannot be synced keeps the new file all the same.
void SyncFolder(const std::filesystem::path& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

void ReplaceResourceFile(const std::wstring& path, const std::string& bytes)
{
    const std::filesystem::path file = FileOf(path);
    const std::filesystem::path temporary = TemporaryOf(file);
    std::error_code ignored;
    // An error here is ignored because a folder that is still missing makes the open below fail.
    std::filesystem::create_directories(file.parent_path(), ignored);
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        throw SaveFailure(path, L"file open failure");
    }
    // The contents must reach the disk before the rename; otherwise a crash could leave the new
    // name on incomplete data.
    bool written = WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    // The close stands first in the condition so that the descriptor is released even when writing
    // failed.
    written = ::close(descriptor) == 0 && written;
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw SaveFailure(path, L"write failure");
    }
    SyncFolder(file.parent_path());
}

void RemoveStaleReplacement(const std::wstring& path)
{
    ::unlink(TemporaryOf(FileOf(path)).c_str());
}

}  // namespace norvane::tessel::dataservice::detail
