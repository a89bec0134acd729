/*
 * Shows and hides the quick-macro element and checks what each opening and closing leaves behind:
 * the session item, the emptied and focused input, and the encrypted storage file. Open and Close
 * both go through Display, which draws a frame before a test reads anything. The fixture sets the
 * home path to the parent of the page's folder before it loads the page, and clears the path when
 * the test ends.
 */
#include "FormControlPage.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "hearthkit/hearthkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kHost = L"quick-macro";
constexpr const wchar_t* kInput = L".quick-macro-frame-content-input";

// The popup on a page that shows and hides it, as the main form does; the local storage file of the
// page's folder is the one kept encrypted at rest.
class QuickMacroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session item is not removed in TearDown, and one test expects it to be empty before
        // the first opening, so a value left by an earlier test has to go here.
        service->RemoveSessionStorageItem(L"macro-is-open");
        hearthkit::SetHomePath(page.ResourceFolder().parent_path());
        ASSERT_TRUE(page.LoadBody("<quick-macro></quick-macro>", "quick-macro { display: none; }"));
    }
    void TearDown() override { hearthkit::SetHomePath({}); }

    // As the main form shows and hides it.
    void Open() { Display(true); }
    void Close() { Display(false); }
    void Display(bool shown)
    {
        page.OnShown(kHost, [shown](Query popup) { shown ? popup.Show() : popup.Hide(); });
        page.harness().DrawFrame();
    }
    std::wstring OpenItem() { return service->GetSessionStorageItem(L"macro-is-open"); }
    bool InputHasFocus()
    {
        // Stays false when the callback never runs, so a missing input counts as not focused.
        bool focused = false;
        page.Inside(kHost, kInput, [&](Query input) { focused = input.IsFocus(); });
        return focused;
    }

    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    FormControlPage page;
    // Both paths are built from page, so they must stay declared below it: members are initialised
    // in the order of their declaration.
    const fs::path plainStorage = page.ResourceFolder() / "local-storage";
    const fs::path encryptedStorage = page.ResourceFolder() / "local-storage-gen";
};

TEST_F(QuickMacroTest, TheSessionRecordsWhetherThePopupIsOpen)
{
    EXPECT_EQ(OpenItem(), L"");
    Open();
    EXPECT_EQ(OpenItem(), L"true");
    Close();
    EXPECT_EQ(OpenItem(), L"false");
    Open();
    EXPECT_EQ(OpenItem(), L"true");
    // Taken out of the page while open, it is closed too.
    page.OnShown(L"body", [](Query body) { body.Empty(); });
    page.harness().DrawFrame();
    EXPECT_EQ(OpenItem(), L"false");
}

TEST_F(QuickMacroTest, EveryOpeningEmptiesAndFocusesTheInputAndTheSetUpRunsOnce)
{
    // The second pass opens the popup after 600519 was typed in the first, so the empty value
    // shows that opening cleared it. A count of 1 shows that the input was not built twice.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        Open();
        EXPECT_EQ(page.PartValue(kHost, kInput), "");
        EXPECT_TRUE(InputHasFocus());
        EXPECT_EQ(page.PartCount(kHost, kInput), 1);
        EXPECT_EQ(page.PartCount(kHost, L".quick-macro-frame-content-history-item"), 0);
        page.Inside(kHost, L".quick-macro-frame-content-input-clear", [](Query clear) {
            ASSERT_EQ(clear.GetLength(), 1);
            EXPECT_TRUE(clear.IsDisplayNone());
        });
        page.Type(L"600519");
        EXPECT_EQ(page.PartValue(kHost, kInput), "600519");
        Close();
    }
}

TEST_F(QuickMacroTest, ClosingWritesTheLocalStorageInsideItsGuardEvenWhenNothingChanged)
{
    service->SetLocalStorageItem(L"quick-macro-test", L"kept");
    Open();
    // With no encrypted file here, the one found below must come from the closing.
    EXPECT_FALSE(fs::exists(encryptedStorage));
    Close();
    EXPECT_TRUE(fs::exists(encryptedStorage));
    EXPECT_FALSE(fs::exists(plainStorage));

    // Nothing is stored between the two closings, so the file's return shows that the write does
    // not depend on a change.
    fs::remove(encryptedStorage);
    Open();
    Close();
    EXPECT_TRUE(fs::exists(encryptedStorage));
    EXPECT_FALSE(fs::exists(plainStorage));
    {
        // The plain file, absent just above, can be read while the guard lives. The length 8 is
        // needed because the searched text holds zero bytes: without it the string would end after
        // the k.
        const FileEncrypter guard("local-storage");
        // The value in UTF-16LE.
        EXPECT_NE(ReadFile(plainStorage).find(std::string("k\0e\0p\0t\0", 8)), std::string::npos);
    }
}

}  // namespace
}  // namespace norvane::tessel::test
