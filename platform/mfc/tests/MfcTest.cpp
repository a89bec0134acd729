/*
 * Tests the window, dialog, application and dialog-provider classes on a simulated screen, so no
 * display is needed. The helper classes override the hooks that the framework calls and either
 * record those calls or post the messages that end a loop. Windows, message loops and quits share
 * the thread's message queue, so a quit left by one step has to be taken out before the next loop
 * runs. The provider tests answer dialogs from a script and compare the text recorded for each
 * one.
 */
#include "platform/mfc/Afx.h"
#include "platform/mfc/CDialogEx.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/DialogProvider.h"
#include "platform/win32/Headless.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace mfc;
using ::testing::ElementsAre;

class HeadlessScreenEnvironment : public ::testing::Environment {
public:
    // The dialog tests depend on these values: a 150 pixel wide dialog is centred at (1280 - 150)
    // / 2 = 565, and its 150 by 81 size is the one for 96 dpi.
    void SetUp() override { UseHeadlessMode(HeadlessScreen{1280, 1024, RECT(), 96}); }
};
// Registered during static initialisation, so SetUp runs before the first test creates a window.
// GoogleTest owns the object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new HeadlessScreenEnvironment);

// A window object that writes the messages it gets and its last call into a journal.
class JournalWindow : public CWnd {
public:
    explicit JournalWindow(std::vector<std::string>& journal, BOOL translates = FALSE)
        : journal_(journal), translates_(translates)
    {
    }
    BOOL PreTranslateMessage(MSG* message) override
    {
        journal_.push_back("PreTranslate " + std::to_string(message->message) + (translates_ ? " handled" : ""));
        return translates_;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only these three are recorded, because the test compares the whole journal and other
        // messages would add entries to it.
        if (message == WM_CREATE || message == WM_DESTROY || message == WM_USER) {
            journal_.push_back("WindowProc " + std::to_string(message));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { journal_.push_back("PostNcDestroy"); }

private:
    // Held by reference, so the journal must outlive the window; the test declares it before both
    // windows.
    std::vector<std::string>& journal_;
    BOOL translates_;
};

void RegisterTestClass()
{
    WNDCLASS windowClass;
    windowClass.className = L"mfc-test";
    EXPECT_TRUE(AfxRegisterClass(&windowClass));
    // A second registration of the same name must succeed too, unlike a plain RegisterClass, which
    // fails on a duplicate.
    EXPECT_TRUE(AfxRegisterClass(&windowClass));
}

TEST(CWnd, AWindowObjectGetsItsWindowsMessagesUntilPostNcDestroy)
{
    RegisterTestClass();
    std::vector<std::string> journal;
    JournalWindow parent(journal, TRUE);
    JournalWindow child(journal);
    ASSERT_TRUE(parent.Create(L"mfc-test", L"parent", WS_POPUP, RECT{0, 0, 200, 100}, nullptr, 0));
    ASSERT_TRUE(child.Create(L"mfc-test", L"child", WS_CHILD, RECT{10, 10, 50, 50}, &parent, 0));
    EXPECT_EQ(CWnd::FromHandle(child.m_hWnd), &child);
    EXPECT_EQ(child.GetParent(), &parent);
    RECT client;
    child.GetClientRect(&client);
    // The child spans x from 10 to 50, and client coordinates start at 0, so the right edge is 40.
    EXPECT_EQ(client.right, 40);
    child.ModifyStyle(0, WS_MAXIMIZEBOX);
    EXPECT_NE(child.GetStyle() & WS_MAXIMIZEBOX, 0u);

    MSG message{child.m_hWnd, WM_USER, 0, 0};
    // With no stopping window the walk goes from the child, which declines, up to the parent,
    // which handles the message. The next walk stops at the child and so returns false.
    EXPECT_TRUE(WalkPreTranslateTree(nullptr, &message));
    EXPECT_FALSE(WalkPreTranslateTree(child.m_hWnd, &message));
    child.SendMessage(WM_USER);
    // Kept because destruction clears m_hWnd, and the lookup below needs the old handle.
    const HWND gone = child.m_hWnd;
    parent.DestroyWindow();
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandle(gone), nullptr);
    // 1 is WM_CREATE, 2 is WM_DESTROY and 1024 is WM_USER. Destroying the parent also destroys the
    // child, and one window gets both its WM_DESTROY and its PostNcDestroy before the other gets
    // either.
    EXPECT_THAT(journal, ElementsAre("WindowProc 1", "WindowProc 1", "PreTranslate 1024", "PreTranslate 1024 handled",
                                     "PreTranslate 1024", "WindowProc 1024", "WindowProc 2", "PostNcDestroy",
                                     "WindowProc 2", "PostNcDestroy"));
}

// A dialog that ends itself with the wParam of a WM_USER it posts from OnInitDialog, or by its keys.
class PostingDialog : public CDialogEx {
public:
    explicit PostingDialog(std::vector<MSG> posts) : CDialogEx(DialogTemplate{7, WS_POPUP, 0, 100, 50, 8}), posts_(posts)
    {
    }
    BOOL OnInitDialog() override
    {
        CDialogEx::OnInitDialog();
        // Posted rather than sent, so the messages wait in the queue until the modal loop runs.
        // The window in each MSG is ignored, since the dialog has no handle when the test builds
        // the list.
        for (const MSG& post : posts_) {
            PostMessage(post.message, post.wParam, post.lParam);
        }
        return TRUE;
    }
    RECT shown{};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER) {
            // Read before EndDialog, because m_hWnd is null once DoModal has returned.
            GetWindowRect(&shown);
            EndDialog(static_cast<int>(wParam));
            return 0;
        }
        if (message == WM_USER + 1) {
            PostQuitMessage(4);
            return 0;
        }
        return CDialogEx::WindowProc(message, wParam, lParam);
    }

private:
    std::vector<MSG> posts_;
};

TEST(CDialogEx, DoModalRunsItsLoopUntilEndDialogWithTheTemplatesSizeCentred)
{
    PostingDialog ends({MSG{nullptr, WM_USER, 7, 0}});
    EXPECT_EQ(ends.DoModal(), 7);
    EXPECT_EQ(ends.shown.right - ends.shown.left, 150);
    EXPECT_EQ(ends.shown.bottom - ends.shown.top, 81);
    EXPECT_EQ(ends.shown.left, (1280 - 150) / 2);
    EXPECT_EQ(ends.m_hWnd, nullptr);

    PostingDialog escaped({MSG{nullptr, WM_KEYDOWN, VK_ESCAPE, 0}});
    EXPECT_EQ(escaped.DoModal(), IDCANCEL);
    PostingDialog entered({MSG{nullptr, WM_KEYDOWN, VK_RETURN, 0}});
    EXPECT_EQ(entered.DoModal(), IDOK);
    PostingDialog closed({MSG{nullptr, WM_SYSCOMMAND, SC_CLOSE, 0}});
    EXPECT_EQ(closed.DoModal(), IDCANCEL);

    // A quit ends the loop and stays for the loop around it.
    PostingDialog quits({MSG{nullptr, WM_USER + 1, 0, 0}});
    EXPECT_EQ(quits.DoModal(), -1);
    MSG quit;
    ASSERT_TRUE(PeekMessage(&quit, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(quit.message, WM_QUIT);
    EXPECT_EQ(quit.wParam, 4u);
}

// With an 8 point font, 310 * 6 / 4 = 465 and 177 * 13 / 8 = 287.6, which rounds to 288. At 144
// dpi the height is 431, not 288 * 1.5 = 432, so scaling must not start from the rounded size. The
// 9 point case fits units of 7 by 15: 319 * 7 / 4 = 558.25 gives 558.
TEST(CDialogEx, TemplatesBecomeFixedSizesByTheirFontAndTheDpi)
{
    struct Case {
        DialogTemplate dialogTemplate;
        int dpi;
        long width;
        long height;
    } cases[] = {
        {{129, WS_POPUP, 0, 310, 177, 8}, 96, 465, 288},
        {{129, WS_POPUP, 0, 310, 177, 8}, 144, 698, 431},
        {{102, WS_POPUP, 0, 319, 203, 9}, 96, 558, 381},
    };
    for (const Case& test : cases) {
        const SIZE size = CDialogEx::TemplateSize(test.dialogTemplate, test.dpi);
        EXPECT_EQ(size.cx, test.width) << test.dialogTemplate.id << " at " << test.dpi;
        EXPECT_EQ(size.cy, test.height) << test.dialogTemplate.id << " at " << test.dpi;
    }
}

class QuittingApp : public CWinApp {
public:
    explicit QuittingApp(BOOL runs) : runs_(runs) {}
    BOOL InitInstance() override
    {
        PostQuitMessage(3);
        return runs_;
    }
    int ExitInstance() override { return CWinApp::ExitInstance() + 10; }

private:
    BOOL runs_;
};

TEST(CWinApp, TheMainHelperRunsTheLoopOnlyWhenInitInstanceSaysSo)
{
    QuittingApp runs(TRUE);
    EXPECT_EQ(AfxGetApp(), &runs);
    // The loop ends at the quit posted in InitInstance, whose code 3 passes through ExitInstance,
    // which adds 10.
    EXPECT_EQ(AfxWinMain(runs), 13);
    QuittingApp stops(FALSE);
    EXPECT_EQ(AfxWinMain(stops), 10);
    MSG left;
    // No loop ran for the second application, so its quit is still queued; taking it out keeps it
    // from ending a later test's loop.
    EXPECT_TRUE(PeekMessage(&left, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(DialogProvider, TheScriptedProviderRecordsTextsAndAnswersFromItsScript)
{
    auto scripted = std::make_shared<ScriptedDialogProvider>();
    SetDialogProvider(scripted);
    // One answer for three boxes: the first takes it, and the others fall back to their first
    // button.
    scripted->Answer(IDCANCEL);
    EXPECT_EQ(AfxMessageBox(L"同级目录下该程序已经运行！", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox(L"second"), IDOK);
    EXPECT_EQ(AfxMessageBox(L"third", MB_YESNO), IDYES);
    EXPECT_THAT(scripted->Texts(), ElementsAre(L"同级目录下该程序已经运行！", L"second", L"third"));

    setenv("VARSELEX_DIALOGS", "scripted", 1);
    SetDialogProvider(nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox(L"行情"), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "message box: 行情\n");
    EXPECT_NE(dynamic_cast<ScriptedDialogProvider*>(&GetDialogProvider()), nullptr);
    SetDialogProvider(nullptr);
    unsetenv("VARSELEX_DIALOGS");
}

// The common dialogs answer in order, each kind from its own script, and a chosen file without an
// extension gets the default one; a dialog without an answer is cancelled.
TEST(DialogProvider, TheScriptedProviderAnswersTheCommonDialogs)
{
    ScriptedDialogProvider scripted;
    scripted.AnswerColor(RGB(1, 2, 3));
    scripted.AnswerPath(L"/picked");
    // An empty answer is a scripted cancel and uses up its place in the queue. Folder and file
    // dialogs share that queue, so the file answers must be added after these two.
    scripted.AnswerPath(std::nullopt);
    struct Case {
        std::wstring chosen;
        std::wstring extension;
        std::wstring path;
    } const files[] = {
        {L"/out/name", L"csv", L"/out/name.csv"},
        {L"/out/name.txt", L"csv", L"/out/name.txt"},
        {L"/out/dir.v2/name", L"txt", L"/out/dir.v2/name.txt"},
        {L"/out/name", L"", L"/out/name"},
    };
    for (const Case& file : files) {
        scripted.AnswerPath(file.chosen);
    }
    EXPECT_EQ(scripted.ChooseColor(nullptr, RGB(255, 0, 16)), RGB(1, 2, 3));
    EXPECT_EQ(scripted.ChooseColor(nullptr, RGB(0, 0, 0)), std::nullopt);
    EXPECT_EQ(scripted.PickFolder(nullptr, L"/start"), L"/picked");
    EXPECT_EQ(scripted.PickFolder(nullptr, L"/start"), std::nullopt);
    for (const Case& file : files) {
        FileDialogRequest request;
        request.save = true;
        request.defaultExtension = file.extension;
        EXPECT_EQ(scripted.ChooseFile(nullptr, request), file.path);
    }
    FileDialogRequest open;
    open.folder = L"/in";
    open.filters = {{L"文本文件(*.txt)", L"*.txt"}, {L"all", L"*"}};
    EXPECT_EQ(scripted.ChooseFile(nullptr, open), std::nullopt);
    const std::vector<std::wstring> dialogs = scripted.Dialogs();
    // Two colour, two folder, four save and one open dialog; cancelled ones are recorded as well.
    ASSERT_EQ(dialogs.size(), 9u);
    // The line shows the initial colour passed in, not the answer, with red first: 255, 0, 16
    // becomes FF0010.
    EXPECT_EQ(dialogs[0], L"colour #FF0010");
    EXPECT_EQ(dialogs[2], L"folder /start");
    // An empty folder and file name keep their places between the separators.
    EXPECT_EQ(dialogs[4], L"save  |  | csv");
    EXPECT_EQ(dialogs[8], L"open /in |  |  | 文本文件(*.txt)=*.txt | all=*");
    EXPECT_THAT(scripted.Texts(), ::testing::IsEmpty());
}

}  // namespace
