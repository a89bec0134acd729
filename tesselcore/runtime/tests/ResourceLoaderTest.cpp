/*
 * Checks how the resource loader turns a URL into a path, where it looks for that path, and which
 * error a failed load or save gives. Most tests use the loader_ of the fixture with the base
 * folder base_, and place their files below BaseResources(). Content can come from the program
 * folder, from added zip packages or from the base folder, and the order of search changes when a
 * base folder is set. State such as the base folder, the text converter and the packages stays in
 * the loader, so the order of steps within a test matters.
 */
#include "tesselcore/testsupport/TestSupport.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Utility.h"

#include <filesystem>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// Returns the message of the Exception that the action throws. If nothing is thrown, the text
// returned matches no expected message, so the comparison fails. Exceptions of other types pass
// through.
std::wstring FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& failure) {
        return failure.GetMessageAsString();
    }
    return L"(nothing thrown)";
}

TEST(ResourceLoader, ResolveUrl)
{
    struct Case {
        std::wstring url;
        std::wstring base;
        std::wstring path;
    };
    // A relative URL is joined to the folder of the base, its part up to the last '/', and one
    // that starts with '/' ignores the base. A base without a slash counts as lying in the root.
    // Doubled slashes become one, but ".." is kept as it stands. The url(...) wrapper is removed
    // with or without quotes, except when nothing is inside: then the text is taken as a plain
    // name.
    const Case cases[] = {
        {L"url('img/a.png')", L"/client/main-form.html", L"/client/img/a.png"},
        {L"url(\"img/a.png\")", L"/client/main-form.html", L"/client/img/a.png"},
        {L"/tessel/ui/common.css", L"/client/main-form.html", L"/tessel/ui/common.css"},
        {L"a.css", L"", L"/a.css"},
        {L"a.css", L"main-form.html", L"/a.css"},
        {L"", L"/client/main-form.html", L"/"},
        {L"img//icons/", L"/client/login.html", L"/client/img/icons/"},
        {L"../common.css", L"/client/custom-element/board.html", L"/client/custom-element/../common.css"},
        {L"url(x)", L"/client/page.html", L"/client/x"},
        {L"url()", L"/client/page.html", L"/client/url()"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResourceLoader::ResolveUrl(c.url, c.base), c.path)
            << testing::PrintToString(c.url) << " in " << testing::PrintToString(c.base);
    }
}

TEST_F(LoaderTest, FilePathsUseTheBaseFolderOrTheProgramFolder)
{
    // "Resources" is added directly, so both base URLs must already end with a separator.
    const std::wstring program = Utility::GetBaseUrl() + L"Resources";
    const std::wstring base = base_.BaseUrl() + L"Resources";
    // The flag picks the folder: true takes the program folder even though a base folder is set.
    EXPECT_EQ(loader_->GetFilePath(L"/client/login.html", false), base + L"/client/login.html");
    EXPECT_EQ(loader_->GetFilePath(L"client/login.html", true), program + L"/client/login.html");
    // Backslashes become slashes, and a missing leading slash is added, as in the line before.
    EXPECT_EQ(loader_->GetFilePath(L"\\log\\timestamp.csv", false), base + L"/log/timestamp.csv");

    // Setting the plain folder path must read back in the same form as BaseUrl().
    loader_->SetBaseUrl(Utility::ConvertString(base_.Path().string()));
    EXPECT_EQ(loader_->GetBaseUrl(), base_.BaseUrl());
    // Without a base folder, false leads to the program folder as well.
    loader_->SetBaseUrl(L"");
    EXPECT_EQ(loader_->GetFilePath(L"/client/login.html", false), program + L"/client/login.html");
}

TEST_F(LoaderTest, SearchOrderWithAndWithoutABaseFolder)
{
    ProgramResourceFolder program;
    const std::wstring shared = program.ResourcePath() + L"/page.html";
    const std::wstring inBaseOnly = program.ResourcePath() + L"/base-only.html";
    const std::wstring inProgramOnly = program.ResourcePath() + L"/program-only.html";
    // Each file's content names the place it was put in, so the bytes loaded tell which place won.
    WriteFile(program.Path() / "page.html", "program");
    WriteFile(program.Path() / "program-only.html", "program only");
    // The leading '/' has to go: joining an absolute path with the / operator of std::filesystem
    // would discard the folder on the left.
    WriteFile(BaseResources() / program.ResourcePath().substr(1) / "page.html", "base");
    WriteFile(BaseResources() / program.ResourcePath().substr(1) / "base-only.html", "base only");
    // Packages store entry names without the leading slash, while lookups ask with it.
    loader_->AddResourcePackage(ZipBuilder()
                                    .Add(Utility::ConvertString(shared.substr(1)), "package")
                                    .Add(Utility::ConvertString(inBaseOnly.substr(1)), "package")
                                    .Build());

    struct Case {
        bool withBase;
        std::wstring path;
        std::string bytes;
    };
    // With a base folder the order is program folder, package, base folder: page.html is in all
    // three and gives "program", base-only.html is in the last two and gives "package". Without
    // one, the package comes before the program folder, so page.html gives "package".
    const Case cases[] = {
        {true, shared, "program"},
        {true, inBaseOnly, "package"},
        {true, inProgramOnly, "program only"},
        {false, shared, "package"},
        {false, inBaseOnly, "package"},
        {false, inProgramOnly, "program only"},
        // Without the leading '/' no package entry matches, but the file is still found.
        {false, shared.substr(1), "program"},
        {true, inBaseOnly.substr(1), "base only"},
    };
    for (const Case& c : cases) {
        // Set again for each case, because the cases switch between the two modes on one loader.
        loader_->SetBaseUrl(c.withBase ? base_.BaseUrl() : L"");
        EXPECT_EQ(loader_->LoadBinary(c.path), c.bytes) << (c.withBase ? "with" : "without") << " base folder: "
                                                        << testing::PrintToString(c.path);
    }
}

TEST_F(LoaderTest, LoadFailures)
{
    EXPECT_EQ(FailureOf([this] { loader_->LoadBinary(L"/client/missing.html"); }),
              L"NotFoundError: Failed to load file '/client/missing.html': file not found.");
    // The path exists but is a folder, which is reported in the same way as a missing file.
    fs::create_directories(BaseResources() / "folder");
    EXPECT_EQ(FailureOf([this] { loader_->LoadText(L"/folder"); }),
              L"NotFoundError: Failed to load file '/folder': file not found.");

    // An empty file is a valid result and must not be taken for a failed load.
    WriteFile(BaseResources() / "empty.txt", "");
    EXPECT_EQ(loader_->LoadBinary(L"/empty.txt"), "");
    EXPECT_EQ(loader_->LoadText(L"/empty.txt"), L"");

    // The UTF-8 byte order mark, followed by the three bytes of U+4E2D. The mark is kept in the
    // text as U+FEFF.
    WriteFile(BaseResources() / "text.txt", "\xEF\xBB\xBF\xE4\xB8\xAD");
    EXPECT_EQ(loader_->LoadText(L"/text.txt"), L"\uFEFF\u4E2D");
    // A converter that returns nothing for text that has bytes counts as a decoding error.
    loader_->SetTextConverter({[](const std::string&) { return std::wstring(); },
                               [](const std::wstring&) { return std::string(); }});
    EXPECT_EQ(FailureOf([this] { loader_->LoadText(L"/text.txt"); }),
              L"DecodingError: Failed to load text file '/text.txt': decoding error.");
    // Here an empty result is right, since the file itself is empty.
    EXPECT_EQ(loader_->LoadText(L"/empty.txt"), L"");
}

TEST_F(LoaderTest, SaveFailures)
{
    // A folder stands where the file should go, so opening fails both when appending and when
    // replacing.
    fs::create_directories(BaseResources() / "log" / "taken");
    EXPECT_EQ(FailureOf([this] { loader_->SaveText(L"/log/taken", L"line", true); }),
              L"IOError: Failed to save file '/log/taken': file open failure.");
    EXPECT_EQ(FailureOf([this] { loader_->SaveBinary(L"/log/taken", "line", false); }),
              L"IOError: Failed to save file '/log/taken': file open failure.");

    WriteFile(BaseResources() / "blocked", "a file where a folder should be");
    // The parent is a file, so the folder for the new file can't be made. That error comes from
    // the filesystem library and is no Exception, so FailureOf would not catch it.
    EXPECT_THROW(loader_->SaveText(L"/blocked/file", L"line", false), fs::filesystem_error);

    // On Linux, /dev/full opens normally but refuses writes, which gets past the open check to the
    // write failure. Such a short text can wait in a stream buffer, so the error may show only
    // once it is flushed.
    fs::create_symlink("/dev/full", BaseResources() / "full");
    EXPECT_EQ(FailureOf([this] { loader_->SaveBinary(L"/full", "bytes", true); }),
              L"IOError: Failed to save file '/full': write failure.");

    loader_->SetTextConverter({[](const std::string&) { return std::wstring(); },
                               [](const std::wstring&) { return std::string(); }});
    // Encoding has to come before the file is opened: the check below finds no empty file left
    // behind.
    EXPECT_EQ(FailureOf([this] { loader_->SaveText(L"/new.txt", L"text", false); }),
              L"EncodingError: Failed to save text file '/new.txt': encoding error.");
    EXPECT_FALSE(fs::exists(BaseResources() / "new.txt"));
    // Empty text encodes to nothing without being an error, and the file is still created.
    loader_->SaveText(L"/new.txt", L"", false);
    EXPECT_TRUE(fs::exists(BaseResources() / "new.txt"));
}

TEST_F(LoaderTest, AppendingSavesShareOneStream)
{
    // The folder doesn't exist yet; saving makes it.
    loader_->SaveText(L"/log/new-folder/x", L"\u4E2D", true);
    const fs::path file = BaseResources() / "log" / "new-folder" / "x";
    // Already readable while the stream is open, so an appending save must flush its bytes.
    ASSERT_EQ(ReadFile(file), "\xE4\xB8\xAD");

    // The stream stays open: what is appended after a rename still lands in the renamed file.
    fs::rename(file, file.parent_path() / "renamed");
    loader_->SaveBinary(L"/log/new-folder/x", "second", true);
    EXPECT_EQ(ReadFile(file.parent_path() / "renamed"), "\xE4\xB8\xAD" "second");
    EXPECT_FALSE(fs::exists(file));

    // A replacing save does not go on with the open stream: it makes a new file under the old
    // name.
    loader_->SaveBinary(L"/log/new-folder/x", "replaced", false);
    // Shorter than the text before it, so leftover bytes would show if the file were not cut to
    // zero first.
    loader_->SaveBinary(L"/log/new-folder/x", "again", false);
    EXPECT_EQ(ReadFile(file), "again");
}

TEST_F(LoaderTest, UtilityFileHelpersGoThroughTheLoader)
{
    Utility::SaveTextFile(L"/local-storage", L"\u4E2D", false);
    // Appends to what the text helper saved, which shows that both helpers reach the same file.
    Utility::SaveBinaryFile(L"/local-storage", "!", true);
    EXPECT_EQ(Utility::LoadBinaryFile(L"/local-storage"), "\xE4\xB8\xAD!");
    EXPECT_EQ(Utility::LoadTextFile(L"/local-storage"), L"\u4E2D!");
    EXPECT_THROW(Utility::LoadTextFile(L"/none"), Exception);

    // With the fixture's reference and the shared instance both gone, the helpers must report a
    // StatusError.
    loader_.reset();
    ResourceLoader::ReleaseInstance();
    EXPECT_TRUE(FailureOf([] { Utility::LoadBinaryFile(L"/local-storage"); }).starts_with(L"StatusError: "));
}

TEST_F(LoaderTest, PackagesServeTheirEntries)
{
    // One repeated letter packs very small, so the entry has to grow far beyond its stored size
    // when unpacked.
    const std::string large(100000, 'z');
    // The login page appears twice in one package, and the later entry wins. The corrupt entry
    // must not spoil the others.
    loader_->AddResourcePackage(ZipBuilder()
                                    .Add("client/login.html", "first")
                                    .Add("client/big.css", large, ZipBuilder::Method::Deflated)
                                    .Add("client/\xE4\xB8\xAD.txt", "named")
                                    .AddCorrupt("client/corrupt.txt", "bad crc")
                                    .Add("client/login.html", "second")
                                    .Build());
    // Neither bytes that are no archive, nor an empty string, nor null may throw or disturb the
    // package added before.
    loader_->AddResourcePackage(std::make_shared<std::string>("this is no zip archive"));
    loader_->AddResourcePackage(std::make_shared<std::string>());
    loader_->AddResourcePackage(nullptr);

    std::string bytes;
    EXPECT_TRUE(loader_->FindPackageEntry(L"/client/login.html", bytes));
    EXPECT_EQ(bytes, "second");
    EXPECT_TRUE(loader_->FindPackageEntry(L"/client/big.css", bytes));
    EXPECT_EQ(bytes, large);
    EXPECT_TRUE(loader_->FindPackageEntry(L"/client/\u4E2D.txt", bytes));
    EXPECT_EQ(bytes, "named");
    // An entry that fails its checksum counts as not found.
    EXPECT_FALSE(loader_->FindPackageEntry(L"/client/corrupt.txt", bytes));
    // Lookups need the leading slash and the exact case, and "/" alone names no entry.
    EXPECT_FALSE(loader_->FindPackageEntry(L"client/login.html", bytes));
    EXPECT_FALSE(loader_->FindPackageEntry(L"/client/Login.html", bytes));
    EXPECT_FALSE(loader_->FindPackageEntry(L"/", bytes));

    // A later package replaces an entry of the same name.
    loader_->AddResourcePackage(ZipBuilder().Add("client/login.html", "third").Build());
    EXPECT_TRUE(loader_->FindPackageEntry(L"/client/login.html", bytes));
    EXPECT_EQ(bytes, "third");
}

}  // namespace
}  // namespace norvane::tessel::test
