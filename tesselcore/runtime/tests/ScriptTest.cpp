/*
 * Checks the services that a Script reaches through its window and document: timers, posted work,
 * page changes, CSS custom variables, host calls and global style sheets. The script keeps neither
 * of the two alive, so these services have to cope when one is absent or gone. The first two tests
 * use a script without a harness; the others run their steps on the window thread through
 * OnWindow, then flush or advance the timers before they compare results.
 */
#include "tesselcore/testsupport/WindowTestSupport.h"

#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/testsupport/CssVariableTexts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;

TEST(ScriptTest, WithoutAWindowTheServicesDoNothing)
{
    ObjectLocalPtr<Script> script(new Script);
    int ran = 0;
    script->Post([&ran] { ++ran; }, false);
    // An id of 0 means that no timer was set. The work is dropped, not run at once, so ran stays 0
    // to the end.
    EXPECT_EQ(script->SetTimeout([&ran] { ++ran; }, 0), 0);
    EXPECT_EQ(script->SetInterval([&ran] { ++ran; }, 10), 0);
    script->ClearTimeout(1);
    script->SetLocation(L"/next.html");
    EXPECT_EQ(script->GetWindow(), nullptr);
    EXPECT_EQ(script->OpenWindow(L"/popup.html", L"", L""), nullptr);
    EXPECT_FALSE(script->GetDocument());
    EXPECT_EQ(script->GetCssCustomVariable(L"--main-color"), L"");
    EXPECT_EQ(ran, 0);

    // A window that is gone is no window.
    const auto host = win32::HostWindow::CreateTestHost();
    std::shared_ptr<Window> window = Window::CreateInstance(host.get());
    // The script must not count as an owner: once the window is closed and the local pointer is
    // reset, GetWindow() gives null again.
    script->SetWindow(window);
    EXPECT_EQ(script->GetWindow(), window);
    window->Close();
    window.reset();
    EXPECT_EQ(script->GetWindow(), nullptr);
    EXPECT_EQ(script->SetTimeout([&ran] { ++ran; }, 0), 0);
}

TEST(ScriptTest, CustomVariablesComeFromTheRootStyleOfItsLiveDocument)
{
    ObjectLocalPtr<Script> script(new Script);
    {
        ObjectLocalPtr<dom::Document> document(new dom::Document);
        script->SetDocument(document);
        EXPECT_TRUE(script->GetDocument() == document);
        // Before the first style pass.
        EXPECT_EQ(script->GetCssCustomVariable(L"--main-color"), L"");

        ObjectLocalPtr<dom::NodeStyleContext> context(new dom::NodeStyleContext);
        context->customProperties = std::make_shared<const cssom::CssCustomVariables>(
            DeclaredVariables({{L"--main-color", L"#ff0000"}}), nullptr);
        document->SetRootStyleContext(context);
        EXPECT_EQ(script->GetCssCustomVariable(L"--main-color"), L"#ff0000");
        // The name has to include its two leading dashes; a name that isn't found gives empty
        // text, not an error.
        EXPECT_EQ(script->GetCssCustomVariable(L"main-color"), L"");
        EXPECT_EQ(script->GetCssCustomVariable(L"--other"), L"");
    }
    // The script never keeps its document alive.
    EXPECT_FALSE(script->GetDocument());
    EXPECT_EQ(script->GetCssCustomVariable(L"--main-color"), L"");
}

TEST_F(WindowTest, AScriptTimerFiresOnlyWhileTheScriptLives)
{
    WindowHarness harness;
    std::shared_ptr<Journal> journal = harness.journal;
    // Touched only on the window thread.
    ObjectLocalPtr<Script> kept;
    harness.OnWindow([&] {
        kept.Reset(new Script);
        ObjectLocalPtr<Script> dropped(new Script);
        kept->SetWindow(harness.shared());
        dropped->SetWindow(harness.shared());
        kept->SetTimeout([journal] { journal->Write("kept fired"); }, 10);
        dropped->SetTimeout([journal] { journal->Write("dropped fired"); }, 10);
        dropped->SetInterval([journal] { journal->Write("dropped interval"); }, 10);
        kept->Post([journal] { journal->Write("posted"); }, false);
    });
    harness.AdvanceTimers(10);
    // A second step would show a timeout that fires twice or an interval that survived its script.
    harness.AdvanceTimers(10);
    EXPECT_THAT(WithoutFrames(journal->Take()), ::testing::UnorderedElementsAre("posted", "kept fired"));
    // Released on the window thread, where the script was made and its handle belongs.
    harness.OnWindow([&] { kept.Reset(); });
}

TEST_F(WindowTest, SetLocationLoadsAPathTakenInTheFolderOfTheScriptsPage)
{
    WindowHarness harness;
    harness.SetPage(L"/client/login.html", [](Page&) {});
    harness.LoadAndWait(L"/client/login.html");
    harness.OnWindow([&] {
        ObjectLocalPtr<Script> script(new Script);
        script->SetWindow(harness.shared());
        script->SetDocument(harness.CurrentPage().document);
        // Joined to the folder of the page: "/client/" and "main-form.html" give
        // "/client/main-form.html". The next path starts with '/' and stays as it is.
        script->SetLocation(L"main-form.html");
        script->SetLocation(L"/tessel/ui/dialog.html");
        // Without a document there is no folder to join, so the path is requested unchanged.
        script->SetDocument(nullptr);
        script->SetLocation(L"plain.html");
    });
    harness.Flush();
    EXPECT_THAT(harness.RequestedUrls(),
                ElementsAre(L"/client/login.html", L"/client/main-form.html", L"/tessel/ui/dialog.html", L"plain.html"));
}

TEST_F(WindowTest, AScriptReachesTheHostAndTheStyleSheetsThroughItsWindow)
{
    WindowHarness harness;
    std::vector<std::wstring> calls;
    harness.window().SetNativeCallHandler([&](const std::wstring& name, const std::wstring& param, const Window::Reply&) {
        calls.push_back(name + L":" + param);
    });
    harness.OnWindow([&] {
        ObjectLocalPtr<Script> script(new Script);
        script->SetWindow(harness.shared());
        script->NativeCall(L"Minimize", L"now", nullptr);
        script->SetGlobalStyleSheet(L"theme", L"/tessel/ui/theme-black.css");
    });
    // Lets the host call arrive before the list is read.
    harness.Flush();
    EXPECT_THAT(calls, ElementsAre(L"Minimize:now"));
    harness.OnWindow([&] { EXPECT_EQ(harness.GetRenderer().GetGlobalStyleSheets().at(L"theme"), L"/tessel/ui/theme-black.css"); });
}

}  // namespace
}  // namespace norvane::tessel::test
