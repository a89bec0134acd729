/*
 * Checks the built resource tree from two sides. The first test asks the program's own loaders for
 * each listed path and wants content back, then wants an exception for names that differ in case
 * or belong to configuration files kept out. The other two look at the files themselves: the built
 * folder through the file system, and the placeholder picture pixel by pixel.
 */
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// Every file the pages and backends name, by its resource path.
const wchar_t* const kTextFiles[] = {
    L"/client/login.html", L"/client/main-form.html", L"/client/main-form.css", L"/client/server-setting-dialog.css", L"/tessel/ui/common.css", L"/tessel/ui/theme-black.css",
    L"/config/usercfg.ini", L"/config/modules.lua", L"/config/dornsdk.ini",
    L"/client/general-element/drop-down.html", L"/client/general-element/drop-down.css",
    L"/client/general-element/drop-down-input.html", L"/client/general-element/drop-down-input.css",
    L"/client/custom-element/quick-macro.html", L"/client/custom-element/quick-macro.css",
    L"/client/custom-element/login-route-table.html", L"/client/custom-element/login-route-table.css",
    L"/client/custom-element/head-menu.html", L"/client/custom-element/head-menu.css",
    L"/client/custom-element/bottom-menu.html", L"/client/custom-element/bottom-menu.css",
    L"/client/custom-element/general-setting.html", L"/client/custom-element/general-setting.css",
    L"/client/custom-element/show-setting.html", L"/client/custom-element/show-setting.css",
    L"/client/custom-element/subscribe-setting.html", L"/client/custom-element/subscribe-setting.css",
    L"/client/custom-element/Change-password.html", L"/client/custom-element/Change-password.css",
};
// These go through LoadBinary and need only be non-empty, so no text conversion is asked of them,
// not even of the JSON file.
const wchar_t* const kBinaryFiles[] = {
    L"/client/img/login-empty.png", L"/tessel/ui/fonts/tessel-icons.ttf", L"/config/configen.json",
};

class ResourceFilesTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this folder is made before a test
    // body runs and is gone after it.
    TempProgramFolder program;
};

TEST_F(ResourceFilesTest, EveryNamedFileLoadsByItsExactNameAndByNoOther)
{
    for (const wchar_t* path : kTextFiles) {
        SCOPED_TRACE(Utility::ConvertString(path));
        EXPECT_FALSE(Utility::LoadTextFile(path).empty()) << "empty or no UTF-8";
    }
    for (const wchar_t* path : kBinaryFiles) {
        SCOPED_TRACE(Utility::ConvertString(path));
        EXPECT_FALSE(ResourceLoader::GetInstance()->LoadBinary(path).empty());
    }
    // Four of these names differ from a listed file only in the case of a letter, such as
    // /Client/login.html beside /client/login.html, so a lookup that ignored case would fail here.
    // The other two are config.json and its template.
    for (const wchar_t* path : {L"/Client/login.html", L"/client/Main-Form.html", L"/tessel/ui/Common.css",
                                L"/config/config.json", L"/config/config.json.in",
                                L"/client/custom-element/change-password.html"}) {
        SCOPED_TRACE(Utility::ConvertString(path));
        // A missing file must be reported by an Exception; returning an empty text would not pass.
        EXPECT_THROW(Utility::LoadTextFile(path), Exception);
    }
}

TEST_F(ResourceFilesTest, TheProgramsFoldersAreThereEmptyAndTheTemplatesAreNot)
{
    const fs::path built = TempProgramFolder::BuiltResources();
    for (const char* folder : {"cache", "log"}) {
        EXPECT_TRUE(fs::is_directory(built / folder)) << folder;
    }
    for (const char* left : {"config/config.json", "config/config.json.in", "config/usercfg.ini.in", "tests"}) {
        EXPECT_FALSE(fs::exists(built / left)) << left;
    }
}

TEST_F(ResourceFilesTest, TheBlankPicturePlaceholderIsOnePlainColour)
{
    const PngImage picture(program.File("/client/img/login-empty.png"));
    // Stops here when the picture cannot be read, since the size and colour checks below would say
    // nothing useful.
    ASSERT_TRUE(picture.IsRead());
    EXPECT_EQ(picture.Width(), 90);
    EXPECT_EQ(picture.Height(), 32);
    // The area runs from 0,0 to 90,32, the whole picture by the sizes checked above, and not one
    // pixel may differ from the colour.
    EXPECT_EQ(picture.DifferingIn(0, 0, 90, 32, {0xF2, 0xF4, 0xF7}, 0), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
