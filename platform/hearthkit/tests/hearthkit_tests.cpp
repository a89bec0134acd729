#include "hearthkit/hearthkit.h"

#include "platform/win32/Process.h"
#include "platform/win32/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class HomePathTest : public ::testing::Test {
protected:
    void TearDown() override { hearthkit::SetHomePath({}); }

    // The answer of get_home_path with a buffer of `size` bytes, marked with 'x' beforehand so that
    // an untouched buffer shows.
    static std::string Home(std::size_t size, bool* answered = nullptr)
    {
        std::vector<char> buffer(size, 'x');
        char* const answer = get_home_path(buffer.data(), size);
        if (answered != nullptr) {
            *answered = answer == buffer.data();
        }
        EXPECT_TRUE(answer == nullptr || answer == buffer.data());
        return std::string(buffer.data());
    }
};

TEST_F(HomePathTest, DefaultsToTheProgramFolder)
{
    const std::string program = win32::WideToUtf8(win32::GetModuleFileName());
    bool answered = false;
    EXPECT_EQ(Home(4096, &answered), program.substr(0, program.rfind('/')));
    EXPECT_TRUE(answered);
}

TEST_F(HomePathTest, AnswersTheFolderSetWithoutItsTrailingSlash)
{
    struct Case {
        const char* set;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/varselex", "/opt/varselex"},
        {"/opt/varselex/", "/opt/varselex"},
        {"/opt/varselex//", "/opt/varselex"},
        {"\\opt\\varselex\\", "/opt/varselex"},
        {"/", ""},
    };
    for (const Case& c : cases) {
        hearthkit::SetHomePath(c.set);
        bool answered = false;
        EXPECT_EQ(Home(4096, &answered), c.expected) << c.set;
        EXPECT_TRUE(answered) << c.set;
    }
}

TEST_F(HomePathTest, AFolderThatDoesNotFitGivesNullAndAnEmptyBuffer)
{
    hearthkit::SetHomePath("/opt/varselex");
    struct Case {
        std::size_t size;
        bool answered;
        const char* expected;
    };
    const Case cases[] = {
        {14, true, "/opt/varselex"},
        {13, false, ""},
        {1, false, ""},
    };
    for (const Case& c : cases) {
        bool answered = !c.answered;
        EXPECT_EQ(Home(c.size, &answered), c.expected) << c.size;
        EXPECT_EQ(answered, c.answered) << c.size;
    }
    char untouched = 'x';
    EXPECT_EQ(get_home_path(&untouched, 0), nullptr);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(get_home_path(nullptr, 64), nullptr);
}

TEST_F(HomePathTest, AnEmptyPathGoesBackToTheProgramFolder)
{
    const std::string program = Home(4096);
    hearthkit::SetHomePath("/opt/varselex");
    ASSERT_EQ(Home(4096), "/opt/varselex");
    hearthkit::SetHomePath({});
    EXPECT_EQ(Home(4096), program);
}

}  // namespace
