/*
 * Gives tests a loaded main form and ways to click and read inside its settings dialog, whose
 * parts sit in nested shadow roots. Stored values and replacement elements are set first; Load
 * then brings up the page and clears what was recorded so far, and clicks and reads follow.
 * Broadcasts and page events gather in one journal behind a mutex, and storage flushes are counted
 * by watching the program's files. The readers copy plain values out of harness callbacks, so a
 * test holds no page objects.
 */
#include "varselex/settings/tests/SettingsPage.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/WindowTestSupport.h"
#include "varselex/login/tests/RoutePage.h"
#include "varselex/shell/ScriptObjectFactory.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace norvane::tessel::test {

namespace {

constexpr const wchar_t* kJournalGroup = L"~settings-journal";

// The program's factory, with the elements a test gives makers for in place of the program's.
class SettingsFactory : public ScriptObjectFactory {
public:
    // Shares the page's table of makers instead of copying it, so makers a test adds after the
    // SettingsPage constructor has registered this factory still count.
    explicit SettingsFactory(std::shared_ptr<TestObjectFactory> overrides) : overrides_(std::move(overrides)) {}

    ObjectLocalPtr<dom::HtmlCustomElement> CreateCustomElement(const std::wstring& tag) override
    {
        // A null result means that the test gave no maker for this tag, and the program's own
        // element is made.
        if (ObjectLocalPtr<dom::HtmlCustomElement> made = overrides_->CreateCustomElement(tag)) {
            return made;
        }
        return ScriptObjectFactory::CreateCustomElement(tag);
    }

private:
    std::shared_ptr<TestObjectFactory> overrides_;
};

}  // namespace

std::string Narrow(const std::wstring& text)
{
    return Utility::ConvertString(text);
}

// A flush is seen as local-storage.tmp being moved away from its name, hence IN_MOVED_FROM. The
// descriptor does not block, so Take can drain it and return.
FlushCounter::FlushCounter(const std::filesystem::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // The folder must already exist, or the watch cannot be added. Either error fails the test
    // without throwing.
    if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM) < 0) {
        ADD_FAILURE() << "no watch of " << folder << ": " << std::strerror(errno);
    }
}

FlushCounter::~FlushCounter()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

int FlushCounter::Take()
{
    int flushes = 0;
    // Holds at least one event with the longest possible name; a read into a smaller buffer would
    // fail. The alignment lets the event headers be read in place.
    alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    // One read may return several events. When none is left the read gives -1, which ends the
    // loop, so a second Take straight after gives 0.
    for (ssize_t length = read(fd_, buffer, sizeof buffer); length > 0; length = read(fd_, buffer, sizeof buffer)) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && std::strcmp(event->name, "local-storage.tmp") == 0) {
                ++flushes;
            }
            // Events vary in length. The name local-storage.tmp has 17 characters and a
            // terminator, but len also counts the padding after it, so the step must come from len
            // and not from the name.
            at += sizeof(inotify_event) + event->len;
        }
    }
    return flushes;
}

SettingsPage::SettingsPage(bool pixels) : harness(PageHarness::Settings{1280, 720, pixels})
{
    harness.RegisterObjectFactory(std::make_shared<SettingsFactory>(factory));
    dataservice::GetDataService()->SetBroadcastEventHandler(kJournalGroup, [this](const std::wstring& name, const std::wstring& message) {
        // The hook runs before the line is noted, so a test that reads the journal from it does
        // not yet find this broadcast.
        if (onBroadcast) {
            onBroadcast(name, message);
        }
        Note("broadcast " + Narrow(name) + " " + Narrow(message));
    });
}

SettingsPage::~SettingsPage()
{
    // The pages leave while their program folder is still there.
    harness.harness().Close();
}

void SettingsPage::UseStandInPages(const std::shared_ptr<Journal>& pages)
{
    for (const wchar_t* page : {L"show-setting", L"subscribe-setting", L"change-password"}) {
        factory->AddElement(page, [pages](const std::wstring& tag) -> ObjectLocalPtr<dom::HtmlCustomElement> {
            return Make<JournalCustomElement>(tag, pages, CustomTag{L"<div class=\"stand-in\"></div>", L"", false});
        });
    }
}

void SettingsPage::Store(const std::wstring& key, const std::wstring& value)
{
    dataservice::GetDataService()->SetLocalStorageItem(key, value);
}

// Asks the running service, so it sees a new value before any flush; StoredOnDisk reads the
// program folder and shows what has been written.
std::wstring SettingsPage::Stored(const std::wstring& key)
{
    return dataservice::GetDataService()->GetLocalStorageItem(key);
}

std::map<std::wstring, std::wstring> SettingsPage::StoredOnDisk() const
{
    return StorageOnDisk(program);
}

void SettingsPage::Note(std::string line)
{
    // Handlers add lines while the test may be taking them in Heard, so both hold this mutex.
    const std::lock_guard lock(mutex_);
    journal_.push_back(std::move(line));
}

std::vector<std::string> SettingsPage::Heard()
{
    const std::lock_guard lock(mutex_);
    // Returns the lines and leaves the journal empty in one step under the lock, so no line is
    // lost or given twice.
    return std::exchange(journal_, {});
}

bool SettingsPage::Load()
{
    if (!harness.Load(L"/client/main-form.html")) {
        // Each line of the log becomes a failure of its own, which puts the reason for the failed
        // load in the test's output.
        for (const std::string& line : log.Lines()) {
            ADD_FAILURE() << line;
        }
        return false;
    }
    harness.OnShown(L"body", [this](Query body) {
        body.Custom(
            [this](ObjectLocalPtr<dom::Event> event) {
                // The cast gives null for events that are not custom ones, and these are not
                // noted.
                const auto* custom = dynamic_cast<const dom::CustomEvent*>(event.Get());
                // The drop-downs' reports of their choices are their pages' business.
                if (custom != nullptr && custom->GetUri() != L"/drop-down/event-select-change") {
                    Note("event " + Narrow(custom->GetUri()) + " " + Narrow(custom->GetParam()));
                }
            },
            true);
    });
    // What the template's pages did at the page's first frame, before the script took the template out,
    // is not the dialog's.
    flushes.Take();
    Heard();
    return true;
}

bool SettingsPage::LoadAndOpen()
{
    if (!Load()) {
        return false;
    }
    Open();
    // The click in Open reports nothing, so the result is checked here, before a test goes on to
    // read an absent dialog.
    if (!IsOpen()) {
        ADD_FAILURE() << "the settings dialog did not open";
        return false;
    }
    return true;
}

void SettingsPage::Open()
{
    harness.Click(L".setting-frame");
}

bool SettingsPage::IsOpen()
{
    int shells = 0;
    harness.OnShown(L"general-setting", [&](Query found) { shells = found.GetLength(); });
    // Exactly one shell counts as open; none, or more than one, does not.
    return shells == 1;
}

void SettingsPage::InShell(const std::wstring& selector, const std::function<void(Query)>& fn)
{
    harness.OnShown(L"general-setting", [&](Query found) {
        Query shell = found.Eq(0);
        shell.SetShadowRootMode(true);
        // Without a shell fn still gets a query, an empty one, so callers need no check of their
        // own.
        fn(shell ? shell.Find(selector) : Query());
    });
}

void SettingsPage::InPage(const std::wstring& page, const std::wstring& selector, const std::function<void(Query)>& fn)
{
    // Goes down two shadow roots, first the shell's and then that of the page's element, since a
    // search from the shell does not enter the page.
    InShell(page, [&](Query pages) {
        Query host = pages.Eq(0);
        host.SetShadowRootMode(true);
        fn(host ? host.Find(selector) : Query());
    });
}

Rect SettingsPage::BoxInShell(const std::wstring& selector, int index)
{
    Rect box;
    InShell(selector, [&](Query found) { box = found.Eq(index).OffsetRect(); });
    return box;
}

Rect SettingsPage::BoxInPage(const std::wstring& page, const std::wstring& selector, int index)
{
    Rect box;
    InPage(page, selector, [&](Query found) { box = found.Eq(index).OffsetRect(); });
    return box;
}

void SettingsPage::ClickInShell(const std::wstring& selector, int index)
{
    // The box is measured in a callback that has ended before the click is sent. An element
    // without width fails here instead of sending the click to a meaningless point.
    const Rect box = BoxInShell(selector, index);
    ASSERT_GT(box.right - box.left, 0) << Narrow(selector) << " has no box";
    harness.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

void SettingsPage::ClickInPage(const std::wstring& page, const std::wstring& selector, int index)
{
    const Rect box = BoxInPage(page, selector, index);
    ASSERT_GT(box.right - box.left, 0) << Narrow(selector) << " has no box";
    harness.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

std::wstring SettingsPage::AttrInShell(const std::wstring& selector, const std::wstring& name, int index)
{
    std::wstring value;
    InShell(selector, [&](Query found) { value = found.Eq(index).Attr(name); });
    return value;
}

std::wstring SettingsPage::AttrInPage(const std::wstring& page, const std::wstring& selector, const std::wstring& name,
                                      int index)
{
    std::wstring value;
    InPage(page, selector, [&](Query found) { value = found.Eq(index).Attr(name); });
    return value;
}

std::wstring SettingsPage::TextInShell(const std::wstring& selector)
{
    // Takes the text of the whole match, with no index to pick one element as the attribute and
    // class readers have.
    std::wstring text;
    InShell(selector, [&](Query found) { text = found.Text(); });
    return text;
}

std::wstring SettingsPage::TextInPage(const std::wstring& page, const std::wstring& selector)
{
    std::wstring text;
    InPage(page, selector, [&](Query found) { text = found.Text(); });
    return text;
}

bool SettingsPage::HasClassInShell(const std::wstring& selector, const std::wstring& name, int index)
{
    bool has = false;
    InShell(selector, [&](Query found) { has = found.Eq(index).HasClass(name); });
    return has;
}

bool SettingsPage::HasClassInPage(const std::wstring& page, const std::wstring& selector, const std::wstring& name, int index)
{
    bool has = false;
    InPage(page, selector, [&](Query found) { has = found.Eq(index).HasClass(name); });
    return has;
}

bool SettingsPage::HiddenInShell(const std::wstring& selector, int index)
{
    bool hidden = false;
    InShell(selector, [&](Query found) { hidden = found.Eq(index).IsDisplayNone(); });
    return hidden;
}

bool SettingsPage::HiddenInPage(const std::wstring& page, const std::wstring& selector, int index)
{
    bool hidden = false;
    InPage(page, selector, [&](Query found) { hidden = found.Eq(index).IsDisplayNone(); });
    return hidden;
}

std::wstring SettingsPage::DropDownText(const std::wstring& page, const std::wstring& selector)
{
    std::wstring text;
    InPage(page, selector, [&](Query found) {
        // The drop-down has a shadow root of its own, the third on the way after those of the
        // shell and the page.
        Query dropDown = found.Eq(0);
        dropDown.SetShadowRootMode(true);
        text = dropDown.Find(L".drop-down-input-text").Text();
    });
    return text;
}

int SettingsPage::ConfirmBoxes()
{
    int boxes = 0;
    // Looks within the shell only, so boxes that the main form opens elsewhere, such as the server
    // dialog, are not counted.
    InShell(L".tessel-ui-message-box-frame", [&](Query found) { boxes = found.GetLength(); });
    return boxes;
}

Rect SettingsPage::ConfirmBox()
{
    return BoxInShell(L".tessel-ui-message-box");
}

void SettingsPage::Save()
{
    // The first click brings up the confirmation that holds the second button, so the order is
    // fixed. Both are sought in the shell, which keeps a confirm button elsewhere on the main form
    // out of it.
    ClickInShell(L".general-setting-bottom-save");
    ClickInShell(L"#confirm-button");
}

std::vector<std::string> SettingsPage::Hints()
{
    std::vector<std::string> hints;
    harness.OnShown(L".real-time-hint-frame", [&](Query boxes) {
        for (int index = 0; index < boxes.GetLength(); ++index) {
            const Query box = boxes.Eq(index);
            // Each hint becomes title and content joined by a bar, as in "提示：|服务器设置保存成功!", in the
            // order the query finds them.
            hints.push_back(Narrow(box.Find(L".real-time-hint-top-title").Text() + L"|" +
                                   box.Find(L".real-time-hint-content").Text()));
        }
    });
    return hints;
}

}  // namespace norvane::tessel::test
