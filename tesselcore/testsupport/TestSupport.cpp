/*
 * Gives tests real files, folders and zip archives to work on, and a fresh resource loader to read
 * them with. The two folder classes create their folder in the constructor and remove it in the
 * destructor, so their paths hold only while the object lives. ZipBuilder gathers entries first
 * and lays out the whole archive in Build, which leaves the entries as they are and can be called
 * again. LoaderTest replaces the process-wide loader before a test and releases it afterwards.
 */
#include "tesselcore/testsupport/TestSupport.h"

#include "tesselcore/runtime/Utility.h"

#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace norvane::tessel::test {

namespace {

// Appends the lowest bytes of the value, least significant first, and drops higher ones: 0x0800 in
// 2 bytes becomes 00 08.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::string RawDeflate(const std::string& data)
{
    // Negative window bits make zlib write a bare deflate stream without its own header and
    // checksum, the form a zip entry holds.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can take, so the single deflate call with
    // Z_FINISH has room to complete; the string is then cut to the bytes written.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::uint32_t Crc(const std::string& data)
{
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

}  // namespace

TempFolder::TempFolder()
{
    // mkdtemp writes the final name over the X characters, so it needs a string it can change, and
    // path_ is taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "tessel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::wstring TempFolder::BaseUrl() const
{
    return Utility::ConvertString(path_.string()) + L"/";
}

ProgramResourceFolder::ProgramResourceFolder()
{
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // within one program apart: process 4711 gets test-4711-0, then test-4711-1.
    static std::atomic<int> sequence{0};
    const std::string name = "test-" + std::to_string(getpid()) + "-" + std::to_string(sequence++);
    path_ = std::filesystem::path(Utility::ConvertString(Utility::GetBaseUrl())) / "Resources" / name;
    std::filesystem::create_directories(path_);
    resourcePath_ = L"/" + Utility::ConvertString(name);
}

ProgramResourceFolder::~ProgramResourceFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // Asks once more, since the condition may have come true between the last check and
            // the deadline. The condition is therefore called at least once even with a timeout of
            // zero.
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

ZipBuilder& ZipBuilder::Add(const std::string& name, const std::string& data, Method method)
{
    const bool deflated = method == Method::Deflated;
    // The CRC is taken from the plain data in both methods, as zip requires; only the stored bytes
    // differ. Method 8 is deflate, 0 is no compression.
    entries_.push_back({name, data, deflated ? RawDeflate(data) : data, static_cast<std::uint16_t>(deflated ? 8 : 0), Crc(data)});
    return *this;
}

ZipBuilder& ZipBuilder::AddCorrupt(const std::string& name, const std::string& data)
{
    Add(name, data);
    // Flipping every bit guarantees a different CRC, while sizes and data stay right, so only the
    // checksum test can fail.
    entries_.back().crc ^= 0xFFFFFFFFu;
    return *this;
}

// Writes each entry's local header and bytes to the archive while collecting its directory record
// in a second string, because the directory has to follow the last entry.
std::shared_ptr<std::string> ZipBuilder::Build() const
{
    auto archive = std::make_shared<std::string>();
    std::string directory;
    // Names are UTF-8 (general purpose flag bit 11).
    constexpr std::uint32_t utf8Names = 0x0800;
    for (const Entry& entry : entries_) {
        // Taken before the header is written, as the directory must point at its first byte. An
        // entry "a" holding "hi" without compression takes 30 + 1 + 2 = 33 bytes, so the next
        // entry has offset 33.
        const auto offset = static_cast<std::uint32_t>(archive->size());
        std::string& out = *archive;
        PutLittleEndian(out, 0x04034B50, 4);
        PutLittleEndian(out, 20, 2);
        PutLittleEndian(out, utf8Names, 2);
        PutLittleEndian(out, entry.method, 2);
        PutLittleEndian(out, 0, 4);  // modification time and date
        PutLittleEndian(out, entry.crc, 4);
        PutLittleEndian(out, static_cast<std::uint32_t>(entry.stored.size()), 4);
        PutLittleEndian(out, static_cast<std::uint32_t>(entry.data.size()), 4);
        PutLittleEndian(out, static_cast<std::uint32_t>(entry.name.size()), 2);
        PutLittleEndian(out, 0, 2);
        out += entry.name;
        out += entry.stored;

        PutLittleEndian(directory, 0x02014B50, 4);
        PutLittleEndian(directory, 20, 2);
        PutLittleEndian(directory, 20, 2);
        PutLittleEndian(directory, utf8Names, 2);
        PutLittleEndian(directory, entry.method, 2);
        PutLittleEndian(directory, 0, 4);
        PutLittleEndian(directory, entry.crc, 4);
        PutLittleEndian(directory, static_cast<std::uint32_t>(entry.stored.size()), 4);
        PutLittleEndian(directory, static_cast<std::uint32_t>(entry.data.size()), 4);
        PutLittleEndian(directory, static_cast<std::uint32_t>(entry.name.size()), 2);
        PutLittleEndian(directory, 0, 2);  // extra field
        PutLittleEndian(directory, 0, 2);  // comment
        PutLittleEndian(directory, 0, 2);  // disk
        PutLittleEndian(directory, 0, 2);  // internal attributes
        PutLittleEndian(directory, 0, 4);  // external attributes
        PutLittleEndian(directory, offset, 4);
        directory += entry.name;
    }
    // Read before the directory is appended, so that it marks where the directory starts.
    const auto directoryOffset = static_cast<std::uint32_t>(archive->size());
    *archive += directory;
    PutLittleEndian(*archive, 0x06054B50, 4);
    PutLittleEndian(*archive, 0, 4);  // disk numbers
    // The entry count appears twice, for this disk and for the whole archive, which are the same
    // in an archive of one part.
    PutLittleEndian(*archive, static_cast<std::uint32_t>(entries_.size()), 2);
    PutLittleEndian(*archive, static_cast<std::uint32_t>(entries_.size()), 2);
    PutLittleEndian(*archive, static_cast<std::uint32_t>(directory.size()), 4);
    PutLittleEndian(*archive, directoryOffset, 4);
    PutLittleEndian(*archive, 0, 2);
    return archive;
}

void LoaderTest::SetUp()
{
    ResourceLoader::ReleaseInstance();
    ResourceLoader::CreateInstance();
    loader_ = ResourceLoader::GetInstance();
    loader_->SetBaseUrl(base_.BaseUrl());
}

void LoaderTest::TearDown()
{
    // The fixture lets go of its own reference first, so that it does not keep the loader alive
    // past the release.
    loader_.reset();
    ResourceLoader::ReleaseInstance();
}

}  // namespace norvane::tessel::test
