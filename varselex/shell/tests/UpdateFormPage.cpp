/*
 * Puts the main form's update dialogs within a test's reach: it writes a configuration, loads the
 * page, feeds it update events and reads back what is shown. Every read of the document goes
 * through Act, whose function runs on the window thread and leaves its result in a local of the
 * caller. The dialog methods first narrow the page with OpenDialog, so an element outside an open
 * message box is not seen. What the page leaves outside itself is read apart, from the captured
 * log and from the files in the program folder.
 */
#include "varselex/shell/tests/UpdateFormPage.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Script.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/shell/ScriptObjectFactory.h"

#include <fstream>
#include <sstream>

namespace norvane::tessel::test {

namespace fs = std::filesystem;

namespace {

// The open dialog: its element inside the message box that shows it.
Query OpenDialog(const ObjectLocalPtr<dom::Document>& document, const std::wstring& dialog)
{
    const Query found(document, dialog);
    // Markup that matches the selector but stands outside a message box counts as not open.
    // Callers such as TextIn chain Find and Text on the result unchecked, so "not open" has to be
    // an empty Query.
    return found.Closest(L".tessel-ui-message-box-frame") ? found : Query();
}

}  // namespace

std::string ShippedVersion()
{
    return VARSELEX_PROJECT_VERSION;
}

std::string ShippedUpdatePort()
{
    return VARSELEX_UPDATE_PORT;
}

UpdateFormPage::UpdateFormPage(bool pixels, FakeBackends::UpdateBackendKind update)
    : backends(update), harness(PageHarness::Settings{1280, 720, pixels})
{
    harness.RegisterObjectFactory(std::make_shared<ScriptObjectFactory>());
    // This must follow the construction of backends, which shuts the data service down and starts
    // a new one; an account stored earlier would go with the old service.
    dataservice::GetDataService()->SetSessionStorageItem(L"login-account", Utility::ConvertString(std::string(kAccount)));
}

// The page leaves while its program folder is still there: its unload flushes the local storage into it.
UpdateFormPage::~UpdateFormPage()
{
    // Members are destroyed in reverse order of declaration, program before harness, so leaving
    // the close to the harness's own destructor would come too late.
    harness.harness().Close();
}

void UpdateFormPage::InstallConfig(const std::string& text, const std::optional<std::string>& stalePlain)
{
    const fs::path plain = program.File("/config/config.json");
    WriteFile(plain, text);
    // The encrypted copy is made from the plain file, so the text has to be on disk first, and the
    // plain file may be replaced or removed only afterwards. Otherwise the stale text would end up
    // in the encrypted file.
    FileEncryptHelper::GetInstance()->EncryptFile(plain.string(), program.File("/config/configen.json").string());
    if (stalePlain) {
        WriteFile(plain, *stalePlain);
    } else {
        fs::remove(plain);
    }
}

bool UpdateFormPage::Load()
{
    return harness.Load(L"/client/main-form.html");
}

void UpdateFormPage::Push(const dataservice::UpdateResponse& event)
{
    backends.update->Post(event);
    // Flushing before the window runs lets the handlers on the fake's thread post their steps
    // first; RunUntilIdle could otherwise find nothing to do and return early.
    backends.update->Flush();
    harness.RunUntilIdle();
}

void UpdateFormPage::Act(const std::function<void(const ObjectLocalPtr<dom::Document>& document)>& fn)
{
    // The methods below return locals that fn fills by reference, so fn must have finished when
    // OnWindow returns.
    harness.harness().OnWindow([&] { fn(harness.harness().ShownDocument()); });
    harness.harness().DrawFrame();
}

bool UpdateFormPage::IsOpen(const std::wstring& dialog)
{
    bool open = false;
    Act([&](const ObjectLocalPtr<dom::Document>& document) { open = static_cast<bool>(OpenDialog(document, dialog)); });
    return open;
}

std::optional<Rect> UpdateFormPage::BoxAround(const std::wstring& dialog)
{
    std::optional<Rect> box;
    Act([&](const ObjectLocalPtr<dom::Document>& document) {
        if (const Query open = OpenDialog(document, dialog)) {
            box = open.Closest(L".tessel-ui-message-box").OffsetRect();
        }
    });
    return box;
}

std::wstring UpdateFormPage::TextIn(const std::wstring& dialog, const std::wstring& part)
{
    std::wstring text;
    Act([&](const ObjectLocalPtr<dom::Document>& document) { text = OpenDialog(document, dialog).Find(part).Text(); });
    return text;
}

bool UpdateFormPage::IsHiddenIn(const std::wstring& dialog, const std::wstring& part)
{
    bool hidden = false;
    Act([&](const ObjectLocalPtr<dom::Document>& document) {
        const Query found = OpenDialog(document, dialog).Find(part);
        // False means either shown or not there; a test that needs the element to be visible has
        // to check its presence as well, for example with TextIn.
        hidden = found && found.IsDisplayNone();
    });
    return hidden;
}

std::wstring UpdateFormPage::ProgressIn(const std::wstring& dialog)
{
    std::wstring width;
    Act([&](const ObjectLocalPtr<dom::Document>& document) {
        const Query bar = OpenDialog(document, dialog).Find(L"#progress");
        // Without a bar the Variant stays empty, is no CSS length and leaves the text empty. A
        // length of 50 in percent gives "50%"; 120 in another unit gives "120px".
        const Variant value = bar ? bar.Css(cssom::CssPropertyName::Width) : Variant();
        if (value.IsCssLength()) {
            const cssom::Length length = value.GetCssLength();
            std::wostringstream text;
            text << length.value << (length.unit == cssom::Unit::Percent ? L"%" : L"px");
            width = text.str();
        }
    });
    return width;
}

bool UpdateFormPage::ClickIn(const std::wstring& dialog, const std::wstring& part)
{
    std::optional<Rect> box;
    Act([&](const ObjectLocalPtr<dom::Document>& document) {
        if (const Query found = OpenDialog(document, dialog).Find(part)) {
            box = found.OffsetRect();
        }
    });
    if (!box) {
        ADD_FAILURE() << "no '" << Utility::ConvertString(part) << "' in an open '" << Utility::ConvertString(dialog) << "'";
        return false;
    }
    // The click goes to a point, not to the element: a box from left 100 to right 180 is clicked
    // at x = 140. It is made after Act has returned, with the rectangle copied out of the
    // document.
    harness.Click((box->left + box->right) / 2, (box->top + box->bottom) / 2);
    return true;
}

std::vector<UpdateFormPage::Hint> UpdateFormPage::Hints()
{
    std::vector<Hint> hints;
    Act([&](const ObjectLocalPtr<dom::Document>& document) {
        const Query boxes(document, L".real-time-hint-frame");
        for (int i = 0; i < boxes.GetLength(); ++i) {
            const Query box = boxes.Eq(i);
            hints.push_back({box.Find(L".real-time-hint-top-title").Text(), box.Find(L".real-time-hint-content").Text(),
                             box.Find(L".real-time-hint-top-icon").Text()});
        }
    });
    return hints;
}

std::wstring UpdateFormPage::ScriptUuid()
{
    std::wstring uuid;
    Act([&](const ObjectLocalPtr<dom::Document>& document) {
        // The document's first script counts as the main form's. Both checks are needed, since
        // front() on an empty list is undefined.
        if (document && !document->GetScripts().empty()) {
            uuid = document->GetScripts().front()->GetUuid();
        }
    });
    return uuid;
}

std::vector<std::string> UpdateFormPage::LinesOf(const std::string& message) const
{
    std::vector<std::string> found;
    for (const std::string& line : log.Find("> - " + message)) {
        // Find also gives lines where the message is only the start of a longer one; the ending
        // check drops those.
        if (line.ends_with("> - " + message)) {
            // Cuts off what precedes the level: "12:00 <info> <function:f> - ready" becomes
            // "<info> <function:f> - ready". Without " <" in the line, npos + 1 wraps to 0 and the
            // whole line is kept.
            found.push_back(line.substr(line.find(" <") + 1));
        }
    }
    return found;
}

void UpdateFormPage::InstallUpdater() const
{
    fs::copy_file(UPDATE_STAND_IN, program.Path() / "update.exe", fs::copy_options::overwrite_existing);
}

std::vector<std::string> UpdateFormPage::UpdaterRecord() const
{
    std::vector<std::string> lines;
    // If the updater has not run there is no file, the first getline fails and the list is empty.
    // One line alone means that it has started but not yet written "ended".
    std::ifstream record(program.Path() / "update-ran.txt");
    for (std::string line; std::getline(record, line);) {
        lines.push_back(line);
    }
    return lines;
}

fs::path UpdateFormPage::PackagePath(const std::string& localDir, const std::string& localFile) const
{
    // Joined as text because localDir starts with a slash: the path operator / would take
    // "/update/" as absolute and drop the program folder.
    return program.Path().string() + localDir + localFile;
}

}  // namespace norvane::tessel::test
