/*
 * Checks the dump tool from outside, as a separate process whose text and exit code are compared.
 * One test lets the service write the file, the other builds damaged bytes by hand or names an
 * absent file. Dump runs the tool through the shell and collects both for them.
 */
#include "DataServiceTestSupport.h"

#include <cstdio>
#include <sys/wait.h>

namespace norvane::tessel::dataservice::test {

namespace {

struct ToolRun {
    int status;
    std::string output;
};

// Runs the tool on a file; standard error joins the output.
ToolRun Dump(const std::filesystem::path& file)
{
    const std::string command = std::string(LOCALSTORAGE_DUMP) + " '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    // Reads to the end before pclose, so the tool can finish writing. The count is passed on
    // because fread adds no terminator.
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.output.append(buffer, read);
    }
    const int status = pclose(pipe);
    // Anything but a normal exit becomes -1, as does a pipe that did not open, so neither passes
    // for an expected 0 or 1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

using LocalStorageDumpTest = DataServiceTest;

TEST_F(LocalStorageDumpTest, PrintsAFileTheLibraryWrote)
{
    service_->SetLocalStorageItem(L"Grow_Color", L"#FF5C5C");
    service_->SetLocalStorageItem(L"LOGIN_QUOTE_SITE_SHOW", L"\u973D\u821F\u884C\u60C5");
    service_->SetLocalStorageItem(L"a \"quoted\"\tkey", L"line\nbreak\\");
    service_->SetLocalStorageItem(L"empty", L"");
    service_->SetLocalStorageItem(std::wstring(1, wchar_t(0xD800)), std::wstring(1, wchar_t(0x1F600)));
    // The tool is another process and sees just what has reached the file.
    service_->FlushLocalStorage();

    const ToolRun run = Dump(StorageFile());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "\"Grow_Color\": \"#FF5C5C\"\n"
                          "\"LOGIN_QUOTE_SITE_SHOW\": \"\xE9\x9C\xBD\xE8\x88\x9F\xE8\xA1\x8C\xE6\x83\x85\"\n"
                          "\"a \\\"quoted\\\"\\tkey\": \"line\\nbreak\\\\\"\n"
                          "\"empty\": \"\"\n"
                          "\"\\uD800\": \"\xF0\x9F\x98\x80\"\n");
}

TEST_F(LocalStorageDumpTest, ReportsAnUnreadableTailAndMissingFiles)
{
    // The first pair takes 12 bytes. The second has a whole key, then a length of 8 followed by
    // two bytes. The reported offset is therefore where that pair's key starts, not its value.
    WriteFile(StorageFile(), Field("k") + Field("v") + Field("cut") + LittleEndian32(8) + "ab");
    ToolRun run = Dump(StorageFile());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("\"k\": \"v\"\n"), std::string::npos);
    EXPECT_NE(run.output.find("the entry at byte 12 is cut short or malformed; the last 16 bytes were not read"), std::string::npos)
        << run.output;

    run = Dump(base_.Path() / "absent");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("cannot read"), std::string::npos);
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
