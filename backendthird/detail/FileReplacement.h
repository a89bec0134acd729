#pragma once

#include <filesystem>

namespace backendthird::detail {

// Creates a new empty file beside `file`, under a name no other file has, with the permissions of
// `file` when that exists (else the process's defaults), and answers its path. Throws
// CryptoPP::FileSink::OpenErr when it cannot be created.
std::filesystem::path CreateFileBeside(const std::filesystem::path& file);

// Removes the files that CreateFileBeside made for `file` and that a process ended before it could
// commit or remove them. Only for a file that no other replacement is under way for.
void RemoveLeftReplacements(const std::filesystem::path& file);

// A new content for a file, written into a fresh file beside it and put in its place by one rename, so
// that the file holds either its old content or the whole new one. Without Commit the new file goes
// and the old one stays.
class FileReplacement {
public:
    explicit FileReplacement(std::filesystem::path target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Where the new content is written.
    const std::filesystem::path& Temporary() const { return temporary_; }
    // Makes the written content durable and renames it over the target. Throws CryptoPP::FileSink::Err.
    void Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

}  // namespace backendthird::detail
