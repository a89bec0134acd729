// The main form drawn by varselex-render with the settings dialog opened by a click on the title bar's
// opener: the dump shows the display page with the stored defaults, the PNG the dialog's box; and after a
// display save, the success hint still there two seconds on, offscreen and in an X window.
#include "tools/varselex-render/tests/DumpTree.h"
#include "tools/varselex-render/tests/RenderProgram.h"

#include "tesselcore/testsupport/PngImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

TEST(SettingsRender, AClickOnTheOpenerShowsTheDialogOnTheDisplayPage)
{
    const RenderProgram program({0, 0});
    const fs::path png = program.Work("settings.png");
    const ProgramOutcome run =
        program.Render({"--url", "/client/main-form.html", "--size", "1280x720", "--png", png.string(), "--feed", "sim",
                        "--seed", "7", "--input", "click:.setting-frame", "--dump"});
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::unique_ptr<DumpNode> dump = ReadDump(run.output);
    const std::vector<const DumpNode*> shells = dump->FindAll("main-form-general-setting");
    ASSERT_EQ(shells.size(), 1u) << run.output;
    const DumpNode* content = shells[0]->Find(".general-setting-content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->attributes.count("current-page") == 1 ? content->attributes.at("current-page") : "", "show-setting");
    for (const auto& [dropDown, shown] : {std::pair{"#show-setting-font-type-drop-down", "微软雅黑"},
                                          std::pair{"#show-setting-font-size-drop-down", "15"}}) {
        const DumpNode* found = shells[0]->Find(dropDown);
        ASSERT_NE(found, nullptr) << dropDown;
        const DumpNode* text = found->Find(".drop-down-input-text");
        ASSERT_NE(text, nullptr) << dropDown;
        EXPECT_EQ(text->Text(), shown) << dropDown;
    }

    const PngImage image(png);
    ASSERT_TRUE(image.IsRead());
    fs::copy_file(png, fs::temp_directory_path() / "varselex-settings-render.png", fs::copy_options::overwrite_existing);
    // The head of the box at (265, 75) of 750 x 570, and the shade around it.
    EXPECT_TRUE(Near(image.At(900, 90), 0x2A, 0x3B, 0x4D));
    EXPECT_TRUE(Near(image.At(700, 630), 0x1F, 0x2D, 0x3A));
    EXPECT_FALSE(Near(image.At(264, 300), 0x2A, 0x3B, 0x4D));
    EXPECT_EQ(image.At(264, 300), image.At(1015, 300));
}

// A display save through the dialog, its confirmation's "确定", and two seconds after it: the success hint
// is still there, since it stays for five.
std::vector<std::string> SavedDisplay(const fs::path& png, bool window)
{
    std::vector<std::string> words{"--url", "/client/main-form.html", "--size", "1280x720", "--png", png.string(),
                                   "--feed", "sim", "--seed", "7", "--input",
                                   "click:.setting-frame,click:.general-setting-bottom-save,click:#confirm-button,wait:2000"};
    if (window) {
        words.emplace_back("--window");
    }
    return words;
}

// The hint box of 370 x 88 at the body's lower right, above the status bar, in its own face.
void ExpectTheSavedHint(const fs::path& png)
{
    const PngImage image(png);
    ASSERT_TRUE(image.IsRead());
    int face = 0;
    for (int y = 592; y < 680; ++y) {
        for (int x = 905; x < 1275; ++x) {
            face += Near(image.At(x, y), 0x22, 0x30, 0x3E, 2) ? 1 : 0;
        }
    }
    EXPECT_GT(face, 370 * 88 / 2) << png.filename();
}

TEST(SettingsRender, TheDisplaySavesHintStaysWellAfterTheSave)
{
    const RenderProgram program({0, 0});
    const fs::path png = program.Work("saved.png");
    const ProgramOutcome run = program.RenderKeeping(SavedDisplay(png, false), png, "varselex-settings-saved-hint.png");
    ASSERT_EQ(run.code, 0) << run.errors;
    ExpectTheSavedHint(png);
}

TEST(SettingsRender, AWindowShowsTheDisplaySavesHintWellAfterTheSave)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    const RenderProgram program({0, 0});
    const fs::path png = program.Work("saved-window.png");
    const ProgramOutcome run =
        program.RenderKeeping(SavedDisplay(png, true), png, "varselex-settings-saved-hint-window.png");
    ASSERT_EQ(run.code, 0) << run.errors;
    ExpectTheSavedHint(png);
}

}  // namespace
}  // namespace norvane::tessel::test
