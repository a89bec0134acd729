#pragma once

#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/Journal.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "varselex/testing/FakeBackends.h"
#include "varselex/testing/TempProgramFolder.h"
#include "varselex/testing/TestObjectFactory.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// Counts the local storage's flushes into a folder: each is a rename of "local-storage.tmp" there.
class FlushCounter {
public:
    explicit FlushCounter(const std::filesystem::path& folder);
    ~FlushCounter();
    FlushCounter(const FlushCounter&) = delete;
    FlushCounter& operator=(const FlushCounter&) = delete;

    // The flushes since the last call.
    int Take();

private:
    int fd_ = -1;
};

// The real main form with its script and the program's elements in the page harness, at 1280 x 720,
// with the fake market and login backends and a program folder of its own: the settings dialog opens
// through the title bar's ".setting-frame". Tests may give makers for elements in place of the
// program's. What it heard keeps, in order, every broadcast ("broadcast <name> <message>") and every
// custom event that reaches the body ("event <uri> <param>") but the drop-downs' reports.
class SettingsPage {
public:
    explicit SettingsPage(bool pixels = false);
    ~SettingsPage();
    SettingsPage(const SettingsPage&) = delete;
    SettingsPage& operator=(const SettingsPage&) = delete;

    static void Store(const std::wstring& key, const std::wstring& value);
    static std::wstring Stored(const std::wstring& key);
    // What the storage file holds at rest, decrypted.
    std::map<std::wstring, std::wstring> StoredOnDisk() const;

    // The three pages replaced by elements that write their hooks and calls to the journal, before Load.
    void UseStandInPages(const std::shared_ptr<Journal>& pages);

    // Loads "/client/main-form.html".
    bool Load();
    // Loads and opens the dialog; false, failing the test, when it does not open.
    bool LoadAndOpen();
    // A click on ".setting-frame".
    void Open();
    bool IsOpen();

    // Runs fn with what the selector finds in the open shell, or in one of its pages (a tag), each a Query
    // of the host that reaches its closed content.
    void InShell(const std::wstring& selector, const std::function<void(Query)>& fn);
    void InPage(const std::wstring& page, const std::wstring& selector, const std::function<void(Query)>& fn);
    Rect BoxInShell(const std::wstring& selector, int index = 0);
    Rect BoxInPage(const std::wstring& page, const std::wstring& selector, int index = 0);
    void ClickInShell(const std::wstring& selector, int index = 0);
    void ClickInPage(const std::wstring& page, const std::wstring& selector, int index = 0);
    // A click on the tab of the page.
    void ShowTab(const std::wstring& page) { ClickInShell(L"#" + page); }
    std::wstring AttrInShell(const std::wstring& selector, const std::wstring& name, int index = 0);
    std::wstring AttrInPage(const std::wstring& page, const std::wstring& selector, const std::wstring& name, int index = 0);
    std::wstring TextInShell(const std::wstring& selector);
    std::wstring TextInPage(const std::wstring& page, const std::wstring& selector);
    bool HasClassInShell(const std::wstring& selector, const std::wstring& name, int index = 0);
    bool HasClassInPage(const std::wstring& page, const std::wstring& selector, const std::wstring& name, int index = 0);
    bool HiddenInShell(const std::wstring& selector, int index = 0);
    bool HiddenInPage(const std::wstring& page, const std::wstring& selector, int index = 0);
    // The shown text of a drop-down of the page.
    std::wstring DropDownText(const std::wstring& page, const std::wstring& selector);
    // How many message boxes the shell holds open: its confirmation.
    int ConfirmBoxes();
    // The confirmation box's rectangle.
    Rect ConfirmBox();
    // A save confirmed, in one go: the save button and the confirmation's "#confirm-button".
    void Save();

    // What was heard since the last call.
    std::vector<std::string> Heard();
    // The texts of the hint boxes shown, as "title|text", oldest first.
    std::vector<std::string> Hints();

    FakeBackends backends;
    LogCapture log;
    PageHarness harness;
    TempProgramFolder program;
    FlushCounter flushes{program.Resources()};
    const std::shared_ptr<TestObjectFactory> factory = std::make_shared<TestObjectFactory>();
    // Called on the window thread with each broadcast, before it is journaled.
    std::function<void(const std::wstring& name, const std::wstring& message)> onBroadcast;

private:
    void Note(std::string line);

    std::mutex mutex_;
    std::vector<std::string> journal_;
};

std::string Narrow(const std::wstring& text);

}  // namespace norvane::tessel::test
