#include "platform/win32/Debug.h"
#include "platform/win32/Protect.h"
#include "platform/win32/Text.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using kestu::testing::TempFolder;

// The key file in a temporary folder, and what the layer says on the debugger output.
class Protection : public ::testing::Test {
protected:
    void SetUp() override {
        win32::SetProtectKeyPath(keyPath().string());
        m_previousSink = win32::SetDebugOutputSink([this](const std::wstring& text) { m_said.push_back(text); });
    }
    void TearDown() override {
        win32::SetDebugOutputSink(m_previousSink);
        win32::SetProtectKeyPath(std::string());
    }

    std::filesystem::path keyPath() const { return m_folder.path() / "varselex" / "protect.key"; }
    static unsigned modeOf(const std::filesystem::path& path) {
        struct stat facts {};
        return ::stat(path.c_str(), &facts) == 0 ? facts.st_mode & 0777 : 0;
    }

    TempFolder m_folder;
    std::vector<std::wstring> m_said;
    win32::DebugOutputSink m_previousSink;
};

TEST_F(Protection, TheKeyIsMadeAtTheFirstProtectForTheUserAlone) {
    EXPECT_EQ(win32::Unprotect("VlAx"), std::nullopt) << "no key yet, and none is made to unprotect";
    EXPECT_FALSE(std::filesystem::exists(keyPath()));
    const std::optional<std::string> sealed = win32::Protect("proxy password");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(std::filesystem::file_size(keyPath()), 32u);
    EXPECT_EQ(modeOf(keyPath()), 0600u);
    EXPECT_EQ(modeOf(keyPath().parent_path()), 0700u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(keyPath().parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file stays beside the key";
    EXPECT_TRUE(m_said.empty());
}

TEST_F(Protection, EachProtectIsFreshAndUnprotectsToTheText) {
    const std::string texts[] = {"", "p", "口令 with UTF-8 and | and =", std::string(1000, 'z')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        const std::optional<std::string> first = win32::Protect(text);
        const std::optional<std::string> second = win32::Protect(text);
        ASSERT_TRUE(first && second);
        EXPECT_NE(*first, *second) << "a fresh nonce each time";
        EXPECT_EQ(first->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        if (text.size() > 1) {
            EXPECT_EQ(first->find(text), std::string::npos);
        }
        EXPECT_EQ(win32::Unprotect(*first), text);
        EXPECT_EQ(win32::Unprotect(*second), text);
    }
}

TEST_F(Protection, WhatWasNotSealedUnderThisKeyDoesNotUnprotect) {
    const std::string sealed = *win32::Protect("secret");
    std::string changed = sealed;
    changed[changed.size() / 2] = changed[changed.size() / 2] == 'A' ? 'B' : 'A';
    const std::string texts[] = {changed, "secret", "", "VlAx", sealed.substr(0, sealed.size() - 4), sealed + "AAAA",
                                 "not base64 at all!!"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(win32::Unprotect(text), std::nullopt);
    }
    // Another user's key: the same text sealed elsewhere.
    const TempFolder other;
    win32::SetProtectKeyPath((other.path() / "protect.key").string());
    const std::string foreign = *win32::Protect("secret");
    win32::SetProtectKeyPath(keyPath().string());
    EXPECT_EQ(win32::Unprotect(foreign), std::nullopt);
    EXPECT_EQ(win32::Unprotect(sealed), "secret");
}

TEST_F(Protection, AKeyFileOfAnotherSizeIsLeftAsItIs) {
    const std::string shortKey(31, 'k');
    m_folder.write("varselex/protect.key", shortKey);
    EXPECT_EQ(win32::Protect("secret"), std::nullopt);
    EXPECT_EQ(TempFolder::read(keyPath().string()), shortKey);
    ASSERT_EQ(m_said.size(), 1u);
    EXPECT_NE(m_said[0].find(win32::Utf8ToWide(keyPath().string())), std::wstring::npos);
    EXPECT_EQ(m_said[0].find(L"secret"), std::wstring::npos);

    // A key file that is no file is used for nothing either.
    std::filesystem::remove(keyPath());
    std::filesystem::create_directory(keyPath());
    EXPECT_EQ(win32::Protect("secret"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(keyPath()));
    EXPECT_EQ(m_said.size(), 2u);
}

TEST_F(Protection, TheKeyFollowsTheConfigurationFolder) {
    win32::SetProtectKeyPath(std::string());
    const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const bool had = std::getenv("XDG_CONFIG_HOME") != nullptr;
    setenv("XDG_CONFIG_HOME", (m_folder.path() / "xdg").c_str(), 1);
    EXPECT_TRUE(win32::Protect("x"));
    EXPECT_EQ(std::filesystem::file_size(m_folder.path() / "xdg" / "varselex" / "protect.key"), 32u);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (m_folder.path() / "home").c_str(), 1);
    EXPECT_TRUE(win32::Protect("x"));
    EXPECT_EQ(std::filesystem::file_size(m_folder.path() / "home" / ".config" / "varselex" / "protect.key"), 32u);
    setenv("HOME", home.c_str(), 1);
    if (had) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    }
}

}  // namespace
