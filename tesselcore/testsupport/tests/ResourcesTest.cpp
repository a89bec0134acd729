/*
 * Walks the source resource folder and compares each regular file, byte for byte, with its
 * counterpart under the Resources folder of the base url, skipping those that IsBuildFile names.
 */
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// The files of resources/ that the build does not copy: its own, the templates it fills in and the tests.
bool IsBuildFile(const fs::path& relative)
{
    // The two names match only at the top level, since the whole relative path is compared, and
    // "tests" only as the first folder; ".in" files are skipped at every depth.
    return relative == "README.md" || relative == "CMakeLists.txt" || relative.extension() == ".in" ||
           *relative.begin() == "tests";
}

TEST(ResourcesTest, TheBuiltResourcesHoldEveryFileOfTheFolderWithItsBytes)
{
    const fs::path source = RESOURCES_SOURCE;
    const fs::path built = fs::path(Utility::ConvertString(Utility::GetBaseUrl())) / "Resources";
    ASSERT_TRUE(fs::is_directory(built));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        const fs::path relative = fs::relative(entry.path(), source);
        if (!entry.is_regular_file() || IsBuildFile(relative)) {
            continue;
        }
        // Stops at the first absent file, before its bytes are read.
        ASSERT_TRUE(fs::is_regular_file(built / relative)) << relative;
        EXPECT_EQ(ReadFile(built / relative), ReadFile(entry.path())) << relative;
    }
    for (const char* left : {"README.md", "CMakeLists.txt"}) {
        EXPECT_FALSE(fs::exists(built / left)) << left;
    }
}

}  // namespace
}  // namespace norvane::tessel::test
