#include "dataservice/service/DataService.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/WindowTestSupport.h"
#include "varselex/bars/HeadMenu.h"
#include "varselex/bars/BottomMenu.h"
#include "varselex/bars/QuickMacro.h"
#include "varselex/testing/TempProgramFolder.h"
#include "varselex/testing/TestObjectFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <filesystem>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// The quote boards' room in the main form: the window less the title bar with the head menu, 72 px high,
// and the status bar at its foot.
const Rect kQuotationList(0, 72, 1280, 692);

// A shell, the script it names and the size of the dialog that hosts it.
struct Shell {
    const wchar_t* url;
    const wchar_t* script;
    int width;
    int height;
    // The page background that the theme gives it.
    Rgb background;
    // The custom tags it holds, in document order.
    std::vector<std::wstring> tags;
    // The style sheets it links, in order.
    std::vector<std::wstring> sheets;
};

const Shell kLogin{L"/client/login.html", L"client/login", 682, 452, {0x1B, 0x26, 0x31}, {L"login-element"},
                   {L"/tessel/ui/common.css"}};
const Shell kMainForm{L"/client/main-form.html", L"client/main-form", 1280, 720, {0x14, 0x1C, 0x24},
                      {L"head-menu", L"market-quotation-board", L"quick-macro", L"bottom-menu", L"general-setting",
                       L"login-route-table"},
                      {L"/tessel/ui/common.css", L"/client/main-form.css", L"/client/server-setting-dialog.css"}};

// A factory of the custom tags that the shells hold: a page holding a tag that no factory makes does not
// load.
std::shared_ptr<TestObjectFactory> ShellTags()
{
    const auto factory = std::make_shared<TestObjectFactory>();
    factory->AddElement(L"quick-macro", &QuickMacro::CreateInstance);
    factory->AddElement(L"bottom-menu", &BottomMenu::CreateInstance);
    factory->AddElement(L"head-menu", &HeadMenu::CreateInstance);
    // The login form, the quote board, the settings frame and the route table need backends; the shells'
    // own tests only need them made.
    for (const wchar_t* tag : {L"login-element", L"market-quotation-board", L"general-setting", L"login-route-table"}) {
        factory->AddElement(tag, [](const std::wstring& made) -> ObjectLocalPtr<dom::HtmlCustomElement> {
            return Make<JournalCustomElement>(made, std::make_shared<Journal>());
        });
    }
    return factory;
}

// A page of a shell's size whose custom tags are made.
class ShellHarness : public PageHarness {
public:
    explicit ShellHarness(const Shell& shell)
        : PageHarness({shell.width, shell.height})
    {
        RegisterObjectFactory(ShellTags());
    }
};

TEST(ShellsTest, BothShellsLoadAsTheyStandAndAskForTheirScripts)
{
    for (const Shell& shell : {kLogin, kMainForm}) {
        SCOPED_TRACE(Utility::ConvertString(shell.url));
        PageHarness harness({shell.width, shell.height});
        const std::shared_ptr<TestObjectFactory> factory = ShellTags();
        harness.RegisterObjectFactory(factory);
        ASSERT_TRUE(harness.Load(shell.url));
        // The elements as the page is parsed, then its script.
        std::vector<std::wstring> asked = shell.tags;
        asked.push_back(shell.script);
        EXPECT_EQ(factory->Asked(), asked);
        harness.OnShown(L"link", [&shell](Query links) {
            const std::vector<std::wstring> sheets = shell.sheets;
            ASSERT_EQ(links.GetLength(), static_cast<int>(sheets.size()));
            for (int n = 0; n < links.GetLength(); ++n) {
                EXPECT_EQ(links.Eq(n).Attr(L"rel"), L"stylesheet");
                EXPECT_EQ(links.Eq(n).Attr(L"href"), sheets[static_cast<std::size_t>(n)]);
            }
        });
    }
}

TEST(ShellsTest, TheMainFrameLiesUnderTheBodyAtTheWindowOriginAndHoldsTheQuotationList)
{
    ShellHarness harness(kMainForm);
    ASSERT_TRUE(harness.Load(kMainForm.url));
    harness.OnShown(L".main-frame", [](Query frame) {
        ASSERT_EQ(frame.GetLength(), 1);
        EXPECT_EQ(frame.Parent().Get(0)->GetNodeName(), L"body");
        EXPECT_EQ(frame.Find(L".quotation-list").GetLength(), 1);
        // The template board that the main form's script clones for every board it adds.
        const Query boards = frame.Find(L".quotation-list").Children(L"market-quotation-board");
        ASSERT_EQ(boards.GetLength(), 1);
        EXPECT_TRUE(boards.HasClass(L"market-quotation-board"));
    });
    EXPECT_EQ(harness.BoxOf(L".main-frame"), Rect(0, 0, 1280, 720));
    EXPECT_EQ(harness.BoxOf(L".quotation-list"), kQuotationList);
    EXPECT_EQ(harness.BoxOf(L"bottom-menu"), Rect(0, 692, 1280, 720));
}

// The quick macro popup lies hidden in the main frame, takes no room from the quote boards and is not
// connected, so the session does not see it open, until page code shows it.
TEST(ShellsTest, TheMainFrameHoldsTheQuickMacroPopupHiddenUntilShown)
{
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    service->RemoveSessionStorageItem(L"macro-is-open");
    ShellHarness harness(kMainForm);
    ASSERT_TRUE(harness.Load(kMainForm.url));
    harness.OnShown(L".main-frame", [](Query frame) { EXPECT_EQ(frame.Children(L"quick-macro").GetLength(), 1); });
    harness.OnShown(L"quick-macro", [](Query popup) { EXPECT_TRUE(popup.IsDisplayNone()); });
    EXPECT_EQ(harness.BoxOf(L".quotation-list"), kQuotationList);
    EXPECT_EQ(service->GetSessionStorageItem(L"macro-is-open"), L"");

    harness.OnShown(L"quick-macro", [](Query popup) { popup.Offset({400, 60}).Show(); });
    harness.harness().DrawFrame();
    EXPECT_EQ(service->GetSessionStorageItem(L"macro-is-open"), L"true");
    const std::optional<Rect> popup = harness.BoxOf(L".quick-macro-frame");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->left, 400);
    EXPECT_EQ(popup->top, 60);
    EXPECT_EQ(harness.BoxOf(L".quotation-list"), kQuotationList);
    harness.OnShown(L"quick-macro", [](Query popup) { popup.Hide(); });
    harness.harness().DrawFrame();
    EXPECT_EQ(service->GetSessionStorageItem(L"macro-is-open"), L"false");
}

// What page code appends to the main frame or the body and moves with Query::OffsetRect lands at those
// window coordinates, inside its frame root where it has one.
TEST(ShellsTest, ElementsThatPageCodeMovesLandAtTheirWindowCoordinates)
{
    struct Case {
        const wchar_t* parent;
        const wchar_t* markup;
        const wchar_t* moved;
    };
    const Case cases[] = {
        {L"body", L"<div class=\"real-time-hint-frame\"><div class=\"real-time-hint-top\"></div></div>",
         L".real-time-hint-frame"},
        {L"body", L"<div class=\"tessel-ui-hint-box-frame-position-2\"></div>", L".tessel-ui-hint-box-frame-position-2"},
        {L".main-frame",
         L"<div class=\"tessel-ui-dialog-extend-frame\"><div class=\"tessel-ui-dialog-extend\" tabindex=\"-1\">"
         L"<div class=\"tessel-ui-dialog-extend-border\" tabindex=\"-1\"></div></div></div>",
         L".tessel-ui-dialog-extend"},
        {L".main-frame",
         L"<div class=\"wispui-DialogExtend-frame\"><div class=\"wispui-DialogExtend\" tabindex=\"-1\"></div></div>",
         L".wispui-DialogExtend"},
        {L".main-frame", L"<div class=\"tessel-ui-multiwnd-extend-drag-indicator-frame\"></div>",
         L".tessel-ui-multiwnd-extend-drag-indicator-frame"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    const std::vector<std::wstring> indicators = {L"external-top", L"external-bottom", L"external-left", L"external-right",
                                                  L"middle", L"top", L"bottom", L"left", L"right"};
    std::vector<std::wstring> indicatorMarkup;
    std::vector<std::wstring> indicatorSelectors;
    for (const std::wstring& indicator : indicators) {
        indicatorMarkup.push_back(L"<div class=\"tessel-ui-multiwnd-extend-drag-indicator-" + indicator + L"\"></div>");
        indicatorSelectors.push_back(L".tessel-ui-multiwnd-extend-drag-indicator-" + indicator);
    }
    for (std::size_t index = 0; index < indicators.size(); ++index) {
        all.push_back({L".main-frame", indicatorMarkup[index].c_str(), indicatorSelectors[index].c_str()});
    }
    const Rect rect(310, 140, 710, 440);
    for (const Case& each : all) {
        SCOPED_TRACE(Utility::ConvertString(each.moved));
        ShellHarness harness(kMainForm);
        ASSERT_TRUE(harness.Load(kMainForm.url));
        harness.OnShown(each.parent, [&](Query parent) {
            parent.Append(Query(std::wstring(each.markup)));
            parent.Find(each.moved).OffsetRect(rect);
        });
        harness.harness().DrawFrame();
        EXPECT_EQ(harness.BoxOf(each.moved), rect);
        // Nothing of it takes room from the quote boards.
        EXPECT_EQ(harness.BoxOf(L".quotation-list"), kQuotationList);
    }
}

// The dock dialog's box reaches 6 px beyond its border child on every side, the band of its 5 px
// resize zones; a minimised box is its title bar alone, and a modal frame root covers the window.
TEST(ShellsTest, TheDockDialogsBoxKeepsItsResizeBandAroundItsBorder)
{
    ShellHarness harness(kMainForm);
    ASSERT_TRUE(harness.Load(kMainForm.url));
    harness.OnShown(L".main-frame", [](Query frame) {
        frame.Append(Query(std::wstring(
            L"<div class=\"tessel-ui-dialog-extend-frame\"><div class=\"tessel-ui-dialog-extend\" tabindex=\"-1\">"
            L"<div class=\"tessel-ui-dialog-extend-border\" tabindex=\"-1\"><div class=\"tessel-ui-dialog-extend-title\">"
            L"</div><div class=\"tessel-ui-dialog-extend-content\"></div></div></div></div>")));
        frame.Find(L".tessel-ui-dialog-extend").Offset({100, 50}).Width(400).Height(300);
    });
    harness.harness().DrawFrame();
    EXPECT_EQ(harness.BoxOf(L".tessel-ui-dialog-extend"), Rect(100, 50, 500, 350));
    EXPECT_EQ(harness.BoxOf(L".tessel-ui-dialog-extend-border"), Rect(106, 56, 494, 344));
    const std::optional<Rect> title = harness.BoxOf(L".tessel-ui-dialog-extend-title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->top, 57);

    harness.OnShown(L".tessel-ui-dialog-extend", [](Query box) {
        box.AddClass(L"tessel-ui-dialog-extend-min-status").Width(200).Height(40);
        box.Closest(L".tessel-ui-dialog-extend-frame").AddClass(L"tessel-ui-dialog-extend-frame-modal");
    });
    harness.harness().DrawFrame();
    EXPECT_EQ(harness.BoxOf(L".tessel-ui-dialog-extend-border"), Rect(100, 50, 300, 90));
    EXPECT_EQ(harness.BoxOf(L".tessel-ui-dialog-extend-frame"), Rect(0, 0, 1280, 720));
}

// A hint box fades by lowering the alpha of its own background, which therefore starts opaque.
TEST(ShellsTest, AHintBoxHasAnOpaqueBackgroundToFade)
{
    ShellHarness harness(kMainForm);
    ASSERT_TRUE(harness.Load(kMainForm.url));
    harness.OnShown(L"body", [](Query body) { body.Append(Query(std::wstring(L"<div class=\"real-time-hint-frame\"></div>"))); });
    harness.harness().DrawFrame();
    harness.OnShown(L".real-time-hint-frame", [](Query box) {
        const Variant background = box.Css(cssom::CssPropertyName::BackgroundColor);
        ASSERT_TRUE(background.IsColor());
        EXPECT_EQ(background.GetColor().a, 1.0f);
    });
}

// The theme's look of what page code shows over the main form: a dock dialog with its title glyphs and
// the notice dialog's content, and a hint box with its check mark from the text font.
TEST(ShellsTest, TheThemeDrawsTheDockDialogAndTheHintBox)
{
    PageHarness page(PageHarness::Settings{.width = 900, .height = 300, .pixels = true});
    for (const char* file : {"theme.html", "theme.css"}) {
        page.WriteResource(std::string("/pages/") + file, ReadFile(fs::path(RESOURCES_FIXTURE) / "pages" / file));
    }
    ASSERT_TRUE(page.Load(L"/pages/theme.html"));
    const std::optional<Rect> title = page.BoxOf(L".tessel-ui-dialog-extend-title");
    const std::optional<Rect> close = page.BoxOf(L".close-btn");
    const std::optional<Rect> hint = page.BoxOf(L".real-time-hint-frame");
    const std::optional<Rect> check = page.BoxOf(L".real-time-hint-bottom-checkbox");
    ASSERT_TRUE(title && close && hint && check);
    EXPECT_EQ(*hint, Rect(520, 207, 890, 295));
    EXPECT_EQ(page.PixelAt(700, 20), "#141C24");
    EXPECT_EQ(page.PixelAt(static_cast<int>(title->left) + 200, static_cast<int>(title->top) + 3), "#33475C");
    EXPECT_EQ(page.PixelAt(200, 200), "#18242F");
    EXPECT_EQ(page.PixelAt(static_cast<int>(hint->left) + 200, static_cast<int>(hint->top) + 60), "#22303E");
    EXPECT_EQ(page.PixelAt(static_cast<int>(hint->left), static_cast<int>(hint->top) + 40), "#3FB36B");
    // The resize band is the box's own, translucent over the page.
    const std::string band = page.PixelAt(43, 150);
    EXPECT_NE(band, "#141C24");
    EXPECT_NE(band, "#1E2A36");
    // Glyphs draw ink into their boxes: the close glyph of the icon font, the check mark of the text font.
    for (const Rect& box : {*close, *check}) {
        std::set<std::string> colours;
        for (int y = static_cast<int>(box.top) + 2; y < static_cast<int>(box.bottom) - 2; ++y) {
            for (int x = static_cast<int>(box.left) + 2; x < static_cast<int>(box.right) - 2; ++x) {
                colours.insert(page.PixelAt(x, y));
            }
        }
        EXPECT_GT(colours.size(), 3u) << box.left << "," << box.top;
    }
}

// Each shell drawn by the program's render tool, which makes the program's elements, at the size of its
// dialog shows the theme's page background.
TEST(ShellsTest, TheRenderToolDrawsEachShellAtItsDialogsSizeOnTheThemesBackground)
{
    std::vector<bool> windows = {false};
    if (std::getenv("DISPLAY") != nullptr) {
        windows.push_back(true);
    }
    for (const bool window : windows) {
        for (const Shell& shell : {kMainForm}) {
            SCOPED_TRACE(Utility::ConvertString(shell.url) + (window ? " in an X window" : " offscreen"));
            TempProgramFolder program;
            const fs::path png = program.Path() / "shell.png";
            std::vector<std::string> arguments = {"--root", program.Resources().string(), "--url",
                                                  Utility::ConvertString(shell.url), "--size",
                                                  std::to_string(shell.width) + "x" + std::to_string(shell.height),
                                                  "--png", png.string()};
            if (window) {
                arguments.push_back("--window");
            }
            const ProgramOutcome run = RunProgram(VARSELEX_RENDER_PROGRAM, arguments, program.Path());
            ASSERT_EQ(run.code, 0) << run.errors;
            const PngImage image(png);
            ASSERT_TRUE(image.IsRead());
            EXPECT_EQ(image.Width(), shell.width);
            EXPECT_EQ(image.Height(), shell.height);
            // Under the top bar and above the quote boards' scrollbar: no saved boards, so the main form's
            // script has taken the template board out and added none.
            const Rgb c = shell.background;
            const int top = static_cast<int>(kQuotationList.top);
            for (const auto& [x, y] : {std::pair{2, top + 2}, std::pair{shell.width / 2, shell.height / 2},
                                       std::pair{shell.width - 3, shell.height / 2}, std::pair{2, shell.height * 9 / 10}}) {
                EXPECT_TRUE(Near(image.At(x, y), c.r, c.g, c.b, 2)) << x << "," << y;
            }
            EXPECT_EQ(image.DifferingIn(0, top, shell.width, shell.height * 9 / 10, c, 2), 0);
        }
    }
}

}  // namespace
}  // namespace norvane::tessel::test
