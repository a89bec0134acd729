/*
 * Checks the local storage of the data service against the exact bytes of its file and across
 * restarts. Items set in memory reach the file through FlushLocalStorage or a removal, and Init
 * reads them back. A restart is played by ShutdownLibrary followed by GetInstance, which leaves
 * memory empty until Init is called. The file is a run of key and value fields, each a
 * little-endian byte length followed by UTF-16LE units. Failures are observed through the log,
 * using the function names below.
 */
#include "DataServiceTestSupport.h"

#include "dataservice/service/LocalStorageFormat.h"

#include <unistd.h>

namespace norvane::tessel::dataservice::test {

namespace {

namespace fs = std::filesystem;

// Has to equal the function text in the log line, since CountLines looks for it between "<" and
// ":".
const std::wstring kLoadFunction = L"norvane::tessel::dataservice::DataService::Impl::LoadLocalStorage";
const std::wstring kFlushFunction = L"norvane::tessel::dataservice::DataService::Impl::FlushLocalStorage";

// Takes ints so that values above 0x7F, such as 0xD8, can be listed without a narrowing error.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

using LocalStorageTest = DataServiceTest;

TEST_F(LocalStorageTest, FlushWritesTheFileFormatInCodeUnitOrder)
{
    service_->SetLocalStorageItem(L"A", L"b");
    service_->SetLocalStorageItem(L"\u952E", L"");
    service_->FlushLocalStorage();
    // "A" is 41 00 and sorts before U+952E, stored as 2E 95. The empty value is just a length of
    // zero, four zero bytes.
    EXPECT_EQ(ReadFile(StorageFile()), Bytes({0x02, 0, 0, 0, 0x41, 0, 0x02, 0, 0, 0, 0x62, 0, 0x02, 0, 0, 0, 0x2E, 0x95, 0, 0, 0, 0}));

    ShutdownLibrary();
    // Init is not called, so the earlier file is not loaded and the next flush replaces it with
    // the new items alone.
    service_ = DataService::GetInstance();
    service_->SetLocalStorageItem(L"a", L"3");
    service_->SetLocalStorageItem(L"B", L"2");
    service_->SetLocalStorageItem(L"", L"1");
    // One wchar_t here, but two units in the file: U+1F600 becomes D83D DE00, written 3D D8 00 DE
    // with length 4.
    const std::wstring emoji(1, wchar_t(0x1F600));
    service_->SetLocalStorageItem(L"\uFFFF", emoji);
    service_->SetLocalStorageItem(emoji, L"x");
    service_->FlushLocalStorage();
    // Keys follow their first unit: none for the empty key, then 0042, 0061, D83D and FFFF. The
    // emoji key therefore comes before U+FFFF although its code point is higher.
    const std::string expected = Field("") + Field("1") + Field("B") + Field("2") + Field("a") + Field("3") +
                                 Bytes({4, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}) + Field("x") + Bytes({2, 0, 0, 0, 0xFF, 0xFF}) +
                                 Bytes({4, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE});
    EXPECT_EQ(ReadFile(StorageFile()), expected);

    // What was written reads back unchanged, and writing it again gives the same bytes.
    ShutdownLibrary();
    service_ = DataService::GetInstance();
    service_->Init();
    EXPECT_EQ(service_->GetLocalStorageItem(emoji), L"x");
    EXPECT_EQ(service_->GetLocalStorageItem(L"\uFFFF"), emoji);
    EXPECT_EQ(service_->GetLocalStorageItem(L""), L"1");
    service_->FlushLocalStorage();
    EXPECT_EQ(ReadFile(StorageFile()), expected);
}

TEST_F(LocalStorageTest, LoneSurrogatesRoundTripByteForByte)
{
    // The key is a lone high surrogate D800; the value is a lone low surrogate DC00 followed by
    // "A". Neither is valid UTF-16, so a strict conversion or a replacement character would change
    // the bytes.
    const std::string bytes = Bytes({2, 0, 0, 0, 0x00, 0xD8}) + Bytes({4, 0, 0, 0, 0x00, 0xDC, 0x41, 0x00});
    WriteFile(StorageFile(), bytes);
    service_->Init();
    service_->FlushLocalStorage();
    EXPECT_EQ(ReadFile(StorageFile()), bytes);
}

TEST_F(LocalStorageTest, AnEmptyStorageFlushesToAnEmptyFile)
{
    WriteFile(StorageFile(), Field("old") + Field("value"));
    // Removing a key flushes even when the key is absent. Init was not called, so memory is empty
    // and the old content is overwritten with nothing.
    service_->RemoveLocalStorageItem(L"absent");
    EXPECT_TRUE(fs::exists(StorageFile()));
    EXPECT_EQ(fs::file_size(StorageFile()), 0u);
}

TEST_F(LocalStorageTest, LoadingToleratesMalformedFiles)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::pair<std::wstring, std::wstring>> loaded;
    };
    // Two 'k' bytes form one unit 0x6B6B, so this many bytes make a key of exactly
    // kLocalStorageMaxUnits units.
    const std::string bigKey(2 * kLocalStorageMaxUnits, 'k');
    // Loading stops at the first field that is cut short, negative or above the limit, and keeps
    // the complete pairs before it. In the cut value, length 6 promises three units but only three
    // bytes follow, so k2 is dropped too. An odd length is rounded down to whole units: 3 reads
    // the two bytes of "k", 5 reads the four of "vw", and the next pair still starts in the right
    // place.
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"one byte", Bytes({2}), {}},
        {"two bytes", Bytes({2, 0}), {}},
        {"three bytes", Bytes({2, 0, 0}), {}},
        {"cut inside the last value", Field("k1") + Field("v1") + Field("k2") + LittleEndian32(6) + std::string("v\0a", 3), {{L"k1", L"v1"}}},
        {"cut inside a length field", Field("k1") + Field("v1") + Field("k2") + Bytes({2, 0}), {{L"k1", L"v1"}}},
        {"first length above the limit", LittleEndian32(kLocalStorageMaxFieldBytes + 1) + Field("v"), {}},
        {"length at the limit", LittleEndian32(kLocalStorageMaxFieldBytes) + bigKey + Field("v"),
         {{std::wstring(kLocalStorageMaxUnits, wchar_t(0x6B6B)), L"v"}}},
        {"negative length", Field("k1") + Field("v1") + LittleEndian32(-2) + Field("k2") + Field("v2"), {{L"k1", L"v1"}}},
        {"odd lengths", LittleEndian32(3) + std::string("k\0", 2) + LittleEndian32(5) + std::string("v\0w\0", 4) + Field("n") + Field("m"),
         {{L"k", L"vw"}, {L"n", L"m"}}},
        {"later duplicate wins", Field("k") + Field("first") + Field("k") + Field("second"), {{L"k", L"second"}}},
    };
    for (const Case& each : cases) {
        ShutdownLibrary();
        service_ = DataService::GetInstance();
        WriteFile(StorageFile(), each.bytes);
        service_->Init();
        for (const auto& [key, value] : each.loaded) {
            EXPECT_EQ(service_->GetLocalStorageItem(key), value) << each.name;
        }
        // Flushing and decoding the result exposes the whole map, so an extra item loaded by
        // mistake shows up as well, which the lookups above would miss.
        service_->FlushLocalStorage();
        StorageMap written;
        DecodeLocalStorage(ReadFile(StorageFile()), written);
        EXPECT_EQ(written, StorageMap(each.loaded.begin(), each.loaded.end())) << each.name;
    }
    // A damaged or empty file is not reported as a missing one.
    EXPECT_EQ(CountLines(kLoadFunction, L"LoadLocalStorage error: NotFoundError: Failed to load file '/local-storage': file not found."), 0);
}

TEST_F(LocalStorageTest, LoadingAddsToWhatIsInMemory)
{
    service_->SetLocalStorageItem(L"kept", L"memory");
    service_->SetLocalStorageItem(L"k", L"memory");
    WriteFile(StorageFile(), Field("k") + Field("file"));
    // Init merges the file into memory: a key in both takes the file's value, and one known only
    // to memory stays.
    service_->Init();
    EXPECT_EQ(service_->GetLocalStorageItem(L"kept"), L"memory");
    EXPECT_EQ(service_->GetLocalStorageItem(L"k"), L"file");
}

TEST_F(LocalStorageTest, AMissingFileIsLoggedAndLeavesStorageEmpty)
{
    service_->Init();
    // The missing file leaves one log line and no exception, and lookups then give an empty
    // string.
    EXPECT_EQ(CountLines(kLoadFunction, L"LoadLocalStorage error: NotFoundError: Failed to load file '/local-storage': file not found."), 1);
    EXPECT_EQ(service_->GetLocalStorageItem(L"anything"), L"");
}

TEST_F(LocalStorageTest, MemoryIsTheTruthUntilFlushed)
{
    WriteFile(StorageFile(), Field("k") + Field("old"));
    service_->Init();
    service_->SetLocalStorageItem(L"k", L"new");
    service_->SetLocalStorageItem(L"empty", L"");
    // Setting items leaves the file as it was; lookups already answer from memory.
    EXPECT_EQ(ReadFile(StorageFile()), Field("k") + Field("old"));
    EXPECT_EQ(service_->GetLocalStorageItem(L"k"), L"new");

    // The absent key changes nothing in memory, but the call writes out the two pending items,
    // "empty" before "k".
    service_->RemoveLocalStorageItem(L"absent");
    EXPECT_EQ(ReadFile(StorageFile()), Field("empty") + Field("") + Field("k") + Field("new"));
    service_->RemoveLocalStorageItem(L"k");
    EXPECT_EQ(ReadFile(StorageFile()), Field("empty") + Field(""));
}

TEST_F(LocalStorageTest, SessionStorageStaysInMemory)
{
    service_->SetSessionStorageItem(L"login-account", L"u1");
    service_->SetSessionStorageItem(L"login-account", L"u2");
    EXPECT_EQ(service_->GetSessionStorageItem(L"login-account"), L"u2");
    EXPECT_EQ(service_->GetLocalStorageItem(L"login-account"), L"");
    // Session items are kept apart from local ones, so this flush has nothing to write and leaves
    // an empty file.
    service_->FlushLocalStorage();
    EXPECT_EQ(ReadFile(StorageFile()), "");
    service_->RemoveSessionStorageItem(L"login-account");
    service_->RemoveSessionStorageItem(L"absent");
    EXPECT_EQ(service_->GetSessionStorageItem(L"login-account"), L"");
}

TEST_F(LocalStorageTest, RefusesItemsTooLongToReadBack)
{
    service_->SetLocalStorageItem(L"kept", L"value");
    const std::wstring limit(kLocalStorageMaxUnits, L'x');
    // The limit itself is accepted; one unit more is refused, for a key as well as for a value.
    EXPECT_TRUE(service_->SetLocalStorageItem(L"at the limit", limit));
    EXPECT_FALSE(service_->SetLocalStorageItem(L"value too long", limit + L"x"));
    EXPECT_FALSE(service_->SetLocalStorageItem(limit + L"x", L"key too long"));
    // Counted in UTF-16 code units: every character here takes two.
    const std::wstring pairs(kLocalStorageMaxUnits / 2 + 1, wchar_t(0x1F600));
    EXPECT_FALSE(service_->SetLocalStorageItem(L"pairs", pairs));
    EXPECT_EQ(service_->GetLocalStorageItem(L"value too long"), L"");
    EXPECT_EQ(service_->GetLocalStorageItem(L"pairs"), L"");
    // The key "value too long" has 14 units, and its value is the limit plus one. The message
    // names both sizes, so only that one refusal matches it.
    const std::wstring refused = L"SetLocalStorageItem refused: a key of 14 and a value of 5242881 UTF-16 code units; "
                                 L"each may have at most 5242880.";
    EXPECT_EQ(CountLines(L"norvane::tessel::dataservice::DataService::SetLocalStorageItem", refused), 1);

    // Every pair that was accepted survives the next start.
    service_->FlushLocalStorage();
    ShutdownLibrary();
    service_ = DataService::GetInstance();
    service_->Init();
    EXPECT_EQ(service_->GetLocalStorageItem(L"kept"), L"value");
    EXPECT_EQ(service_->GetLocalStorageItem(L"at the limit"), limit);
}

TEST_F(LocalStorageTest, AFailedFlushKeepsTheOldFileAndLeavesNoTemporary)
{
    const std::string old = Field("k") + Field("old");
    WriteFile(StorageFile(), old);
    service_->Init();
    service_->SetLocalStorageItem(L"k", L"new");

    // The temporary leads to a device that is always full: the write fails.
    fs::create_symlink("/dev/full", StorageTemporary());
    service_->FlushLocalStorage();
    EXPECT_EQ(CountLines(kFlushFunction, L"FlushLocalStorage error: IOError: Failed to save file '/local-storage': write failure."), 1);
    EXPECT_EQ(ReadFile(StorageFile()), old);
    // symlink_status looks at the link itself; a plain exists would follow it to the device, which
    // is there in any case.
    EXPECT_FALSE(fs::exists(fs::symlink_status(StorageTemporary())));

    // A temporary that cannot be opened at all.
    fs::create_directory(StorageTemporary());
    service_->FlushLocalStorage();
    EXPECT_EQ(CountLines(kFlushFunction, L"FlushLocalStorage error: IOError: Failed to save file '/local-storage': file open failure."), 1);
    EXPECT_EQ(ReadFile(StorageFile()), old);
    fs::remove(StorageTemporary());

    // Neither failure lost the item in memory, so the retry writes the new value.
    service_->FlushLocalStorage();
    EXPECT_EQ(ReadFile(StorageFile()), Field("k") + Field("new"));
    EXPECT_FALSE(fs::exists(StorageTemporary()));
}

TEST_F(LocalStorageTest, InitRemovesAStaleTemporary)
{
    WriteFile(StorageTemporary(), Field("secret") + Field("in clear"));
    WriteFile(StorageFile(), Field("k") + Field("v"));
    // The temporary is deleted and its content is not loaded; only the real file supplies items.
    service_->Init();
    EXPECT_FALSE(fs::exists(StorageTemporary()));
    EXPECT_EQ(service_->GetLocalStorageItem(L"secret"), L"");
    EXPECT_EQ(service_->GetLocalStorageItem(L"k"), L"v");
}

TEST_F(LocalStorageTest, FlushCreatesTheResourcesFolder)
{
    // Makes sure the folder is really absent beforehand, or the flush would prove nothing about
    // creating it.
    ASSERT_FALSE(fs::exists(ResourceFile("")));
    service_->SetLocalStorageItem(L"k", L"v");
    service_->FlushLocalStorage();
    EXPECT_EQ(ReadFile(StorageFile()), Field("k") + Field("v"));
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
