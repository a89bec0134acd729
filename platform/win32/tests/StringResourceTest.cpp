#include "platform/win32/StringResource.h"
#include "platform/win32/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// A module folder with the signature text and key of the companion module, removed at the end.
class ModuleFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "strings-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(m_folder / name, std::ios::binary) << bytes;
    }

    std::filesystem::path m_folder;
};

std::wstring load(win32::HMODULE module, unsigned int id, int size)
{
    std::vector<wchar_t> buffer(static_cast<std::size_t>(size) + 1, L'#');
    const int copied = win32::LoadStringW(module, id, buffer.data(), size);
    EXPECT_EQ(buffer[static_cast<std::size_t>(copied)], L'\0');
    return std::wstring(buffer.data(), static_cast<std::size_t>(copied));
}

TEST_F(ModuleFolder, LoadStringCutsToTheBuffer)
{
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += "签a\n";
    }
    write("105", text);
    write("106", "-----BEGIN PRIVATE KEY-----\nkey\n-----END PRIVATE KEY-----\n");
    write("notes.txt", "not a string");
    write("070000", "id too large");
    const win32::HMODULE module = win32::LoadStringModule(L"rmgzzid_FO", m_folder.string());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(win32::GetModuleHandleW(L"rmgzzid_FO"), module);

    const std::wstring full = win32::Utf8ToWide(text);
    ASSERT_EQ(full.size(), 3000u);
    EXPECT_EQ(load(module, 105, 2048), full.substr(0, 2047));
    EXPECT_EQ(load(module, 105, 4000), full);
    EXPECT_EQ(load(module, 106, 2048), L"-----BEGIN PRIVATE KEY-----\nkey\n-----END PRIVATE KEY-----\n");
    EXPECT_EQ(load(module, 105, 1), L"");
    EXPECT_EQ(load(module, 107, 2048), L"") << "an id the module does not hold";
    wchar_t untouched = L'#';
    EXPECT_EQ(win32::LoadStringW(module, 105, &untouched, 0), 0);
    EXPECT_EQ(untouched, L'#');

    write("105", "second text");
    EXPECT_EQ(win32::LoadStringModule(L"rmgzzid_FO", m_folder.string()), module) << "a reload keeps the handle";
    EXPECT_EQ(load(module, 105, 2048), L"second text");
    EXPECT_EQ(win32::LoadStringModule(L"rmgzzid_FO", (m_folder / "missing").string()), nullptr);
    EXPECT_EQ(load(module, 105, 2048), L"second text") << "a failed load keeps the strings";
}

TEST(StringResource, UnloadedModulesGiveNothing)
{
    EXPECT_EQ(win32::GetModuleHandleW(L"never_loaded"), nullptr);
    EXPECT_EQ(win32::GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(load(nullptr, 105, 2048), L"");
    int notAHandle = 0;
    EXPECT_EQ(load(reinterpret_cast<win32::HMODULE>(&notAHandle), 105, 2048), L"");
}

}  // namespace
