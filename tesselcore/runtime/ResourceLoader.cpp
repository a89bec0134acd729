/*
 * Resolves resource paths and moves bytes between callers, the files under a Resources folder and
 * the in-memory entries of zip packages. A load tries its places in a fixed order and throws
 * NotFoundError when none has the path; a save goes to the file system alone. The text methods add
 * a conversion around the binary ones. Folder, converter and package entries are used without a
 * lock, so they belong to set-up before other threads load, while fileLock_ guards the map of
 * append streams, which stay open until the loader is destroyed.
 */
#include "tesselcore/runtime/ResourceLoader.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/detail/Singletons.h"

#include <zip.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace norvane::tessel {

namespace {

std::wstring WithForwardSlashes(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

std::string NativePath(const std::wstring& path)
{
    return Utility::ConvertString(path);
}

// The whole content of a regular file; false when there is none to read.
bool ReadFile(const std::wstring& path, std::string& bytes)
{
    std::FILE* file = std::fopen(NativePath(path).c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    struct stat status {};
    // Opening a directory for reading can succeed, so the type is checked on the open stream
    // before any read.
    bool ok = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    std::string content;
    char buffer[65536];
    while (ok) {
        const std::size_t read = std::fread(buffer, 1, sizeof buffer, file);
        content.append(buffer, read);
        // A short read means the end or an error, and ferror tells which. A file of 70000 bytes
        // gives 65536 and then 4464; one of exactly 65536 needs a second read, which returns 0.
        if (read < sizeof buffer) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    // The caller's string changes only on success, so LoadBinary can pass the same one to the next
    // place it tries.
    if (ok) {
        bytes = std::move(content);
    }
    return ok;
}

// Writes the bytes as one unit with respect to other writers of the same stream, then flushes.
bool WriteAll(std::FILE* stream, const std::string& bytes)
{
    // The lock spans both fwrite and fflush, so appends by several threads to one shared stream do
    // not interleave. The flush is part of the test because buffered bytes may fail to reach the
    // file only then.
    flockfile(stream);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() && std::fflush(stream) == 0;
    if (!written) {
        // Leave the shared stream usable for the next save.
        std::clearerr(stream);
    }
    funlockfile(stream);
    return written;
}

Exception SaveFailure(const std::wstring& path, const wchar_t* reason)
{
    return Exception(L"IOError: Failed to save file '" + path + L"': " + reason + L".");
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The bytes of one entry, or false when the entry cannot be read whole.
bool ReadEntry(zip_t* archive, zip_uint64_t index, std::wstring& key, std::string& bytes)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, ZIP_FL_UNCHANGED, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0) {
        return false;
    }
    const std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, ZIP_FL_UNCHANGED));
    if (file == nullptr) {
        return false;
    }
    bytes.assign(stat.size, '\0');
    const zip_int64_t read = stat.size > 0 ? zip_fread(file.get(), bytes.data(), stat.size) : 0;
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        return false;
    }
    // The read past the end is where the archive reports data that does not match its CRC.
    char past;
    // Only 0, the end of the data, passes: -1 is an error, and 1 means more data than the entry's
    // stated size.
    if (zip_fread(file.get(), &past, 1) != 0) {
        return false;
    }
    key = L"/" + Utility::ConvertString(std::string(stat.name));
    return true;
}

}  // namespace

ResourceLoader::ResourceLoader()
{
    // An empty converter installs both UTF-8 defaults, so converter_ holds two callable functions
    // from the start.
    SetTextConverter(TextConverter());
    InitCssKeywords();
}

ResourceLoader::~ResourceLoader()
{
    std::lock_guard lock(fileLock_);
    for (const auto& [path, stream] : openFiles_) {
        std::fclose(stream);
    }
}

std::shared_ptr<ResourceLoader> ResourceLoader::GetInstance()
{
    return detail::LoaderSlot().Get();
}

void ResourceLoader::CreateInstance()
{
    detail::LoaderSlot().GetOrCreate([] { return std::make_shared<ResourceLoader>(); });
}

void ResourceLoader::ReleaseInstance()
{
    detail::LoaderSlot().Exchange(nullptr);
}

void ResourceLoader::SetBaseUrl(const std::wstring& folder)
{
    baseUrl_ = WithForwardSlashes(folder);
    // GetFilePath appends "Resources" directly, so "site\host" has to become "site/host/". An
    // empty folder stays empty, which is how the other methods recognise that no base folder is
    // set.
    if (!baseUrl_.empty() && baseUrl_.back() != L'/') {
        baseUrl_.push_back(L'/');
    }
}

void ResourceLoader::SetTextConverter(TextConverter converter)
{
    converter_ = std::move(converter);
    if (!converter_.decode) {
        converter_.decode = [](const std::string& bytes) { return Utility::ConvertString(bytes); };
    }
    if (!converter_.encode) {
        converter_.encode = [](const std::wstring& text) { return Utility::ConvertString(text); };
    }
}

std::wstring ResourceLoader::ResolveUrl(const std::wstring& url, const std::wstring& base)
{
    std::wstring target = url;
    if (target.size() > 5 && target.starts_with(L"url(")) {
        // Drops "url(" and the last character: url("a.png") has 12 characters, and the 7 from
        // index 4 are the quoted name, whose quotes are trimmed next.
        target = target.substr(4, target.size() - 5);
        target = Utility::Trim(target, L'"', true, true);
        target = Utility::Trim(target, L'\'', true, true);
    }
    std::wstring result;
    std::vector<std::wstring> segments;
    if (!target.empty() && target.front() != L'/' && !base.empty()) {
        Utility::Split(base, L'/', segments, INT_MAX);
        // The last segment of base is the document's own name; without it a relative url resolves
        // beside the document.
        segments.pop_back();
        for (const std::wstring& segment : segments) {
            result += L"/" + segment;
        }
    }
    Utility::Split(target, L'/', segments, INT_MAX);
    for (const std::wstring& segment : segments) {
        result += L"/" + segment;
    }
    return result;
}

std::wstring ResourceLoader::GetFilePath(const std::wstring& path, bool forceProgramFolder) const
{
    // With the base folder "/srv/app/", the path "client\login.html" gives
    // "/srv/app/Resources/client/login.html".
    std::wstring file = (baseUrl_.empty() || forceProgramFolder ? Utility::GetBaseUrl() : baseUrl_) + L"Resources";
    std::vector<std::wstring> segments;
    Utility::Split(WithForwardSlashes(path), L'/', segments, INT_MAX);
    for (const std::wstring& segment : segments) {
        file += L"/" + segment;
    }
    return file;
}

std::string ResourceLoader::LoadBinary(const std::wstring& path) const
{
    std::string bytes;
    // Without a base folder this step is skipped, because the last step reads the same file. With
    // one, the program's own files win over packages, and packages over the base folder.
    if (!baseUrl_.empty() && ReadFile(GetFilePath(path, true), bytes)) {
        return bytes;
    }
    if (!packageEntries_.empty() && FindPackageEntry(path, bytes)) {
        return bytes;
    }
    if (ReadFile(GetFilePath(path, false), bytes)) {
        return bytes;
    }
    throw Exception(L"NotFoundError: Failed to load file '" + path + L"': file not found.");
}

std::wstring ResourceLoader::LoadText(const std::wstring& path) const
{
    const std::string bytes = LoadBinary(path);
    std::wstring text = converter_.decode(bytes);
    if (!bytes.empty() && text.empty()) {
        throw Exception(L"DecodingError: Failed to load text file '" + path + L"': decoding error.");
    }
    return text;
}

void ResourceLoader::SaveBinary(const std::wstring& path, const std::string& bytes, bool append)
{
    // This is the last place LoadBinary looks, so a file or package entry of the same path found
    // earlier in its order still wins a later load.
    const std::filesystem::path file(NativePath(GetFilePath(path, false)));
    std::filesystem::create_directories(file.parent_path());
    std::FILE* stream = nullptr;
    if (append) {
        // Held only to find or add the stream. The write happens after the lock is released: the
        // pointer stays valid until the destructor, and WriteAll locks the stream itself.
        std::lock_guard lock(fileLock_);
        const auto found = openFiles_.find(path);
        if (found != openFiles_.end()) {
            stream = found->second;
        } else {
            stream = std::fopen(file.c_str(), "ab");
            if (stream != nullptr) {
                openFiles_.emplace(path, stream);
            }
        }
    } else {
        stream = std::fopen(file.c_str(), "wb");
    }
    if (stream == nullptr) {
        throw SaveFailure(path, L"file open failure");
    }
    bool written = WriteAll(stream, bytes);
    if (!append) {
        // fclose stands first so that the stream is closed even after a failed write; its own
        // result counts because closing can report an error too.
        written = std::fclose(stream) == 0 && written;
    }
    if (!written) {
        throw SaveFailure(path, L"write failure");
    }
}

void ResourceLoader::SaveText(const std::wstring& path, const std::wstring& text, bool append)
{
    // Encoded before SaveBinary opens the file, because a replacing save truncates it on opening
    // and a failed conversion must leave the old content.
    const std::string bytes = converter_.encode(text);
    if (!text.empty() && bytes.empty()) {
        throw Exception(L"EncodingError: Failed to save text file '" + path + L"': encoding error.");
    }
    SaveBinary(path, bytes, append);
}

// Keys start with "/" and are matched exactly, so "client/login.html" finds no entry although
// GetFilePath accepts it. On failure bytes is left as it was.
bool ResourceLoader::FindPackageEntry(const std::wstring& path, std::string& bytes) const
{
    if (path.size() < 2) {
        return false;
    }
    const auto found = packageEntries_.find(path);
    if (found == packageEntries_.end()) {
        return false;
    }
    bytes = found->second;
    return true;
}

void ResourceLoader::AddResourcePackage(const std::shared_ptr<std::string>& archive)
{
    if (archive == nullptr || archive->empty()) {
        return;
    }
    zip_error_t error;
    zip_error_init(&error);
    // The 0 keeps ownership of the buffer with the caller: libzip reads straight from archive,
    // which must stay unchanged until the zip is discarded. The entries are copied out, so nothing
    // needs the buffer afterwards.
    zip_source_t* source = zip_source_buffer_create(archive->data(), archive->size(), 0, &error);
    zip_t* opened = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (opened == nullptr) {
        // A successful open takes the source over; after a failed one it still has to be freed
        // here.
        if (source != nullptr) {
            zip_source_free(source);
        }
        return;
    }
    const std::unique_ptr<zip_t, ZipCloser> zip(opened);
    const zip_int64_t entries = zip_get_num_entries(zip.get(), ZIP_FL_UNCHANGED);
    for (zip_int64_t index = 0; index < entries; ++index) {
        std::wstring key;
        std::string bytes;
        try {
            if (ReadEntry(zip.get(), static_cast<zip_uint64_t>(index), key, bytes)) {
                packageEntries_[key] = std::move(bytes);
            }
        } catch (const std::exception&) {
            // An entry too large to hold is skipped like any other unreadable entry.
        }
    }
}

}  // namespace norvane::tessel
