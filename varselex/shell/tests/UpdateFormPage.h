#pragma once

#include "dataservice/service/ValueRecords.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "varselex/testing/FakeBackends.h"
#include "varselex/testing/TempProgramFolder.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// "/client/main-form.html" in the page harness at 1280 x 720, made by the program's object factory, with
// the fake backends (or the program's update backend beside the fake market and login ones), a program
// folder of its own as the working folder and the account "u-7" logged in. The stand-in updater can be
// put into the program folder as "update.exe".
class UpdateFormPage {
public:
    static constexpr const char* kAccount = "u-7";

    // In the pixel mode frames are drawn for PixelAt and WritePng.
    explicit UpdateFormPage(bool pixels = false,
                            FakeBackends::UpdateBackendKind update = FakeBackends::UpdateBackendKind::Fake);
    ~UpdateFormPage();
    UpdateFormPage(const UpdateFormPage&) = delete;
    UpdateFormPage& operator=(const UpdateFormPage&) = delete;

    // Replaces the program's configuration by the text, kept encrypted as installed; a stale plain file
    // of other text may lie beside it.
    void InstallConfig(const std::string& text, const std::optional<std::string>& stalePlain = std::nullopt);
    // Loads the main form; false, failing the test, when it is not shown.
    bool Load();
    // Posts the event from the fake's thread and runs the window until the steps it posts have run.
    void Push(const dataservice::UpdateResponse& event);
    // Runs fn on the window thread with the shown document, then draws a frame.
    void Act(const std::function<void(const ObjectLocalPtr<dom::Document>& document)>& fn);

    // Whether the dialog of the selector is in the page: open in its message box.
    bool IsOpen(const std::wstring& dialog);
    // The laid-out box of the message box around the open dialog; none when it is not open.
    std::optional<Rect> BoxAround(const std::wstring& dialog);
    // Of the element of the selector inside the open dialog; empty when either is not there.
    std::wstring TextIn(const std::wstring& dialog, const std::wstring& part);
    bool IsHiddenIn(const std::wstring& dialog, const std::wstring& part);
    // The inline width of "#progress" inside the open dialog, as a CSS text such as "50%"; empty when
    // it has none or the dialog is not open.
    std::wstring ProgressIn(const std::wstring& dialog);
    // Clicks the element of the selector inside the open dialog; false, failing the test, when it is
    // not there.
    bool ClickIn(const std::wstring& dialog, const std::wstring& part);

    // The hints shown so far: title, text and icon glyph of each box, in page order.
    struct Hint {
        std::wstring title;
        std::wstring text;
        std::wstring icon;
        bool operator==(const Hint&) const = default;
    };
    std::vector<Hint> Hints();

    // The main form's script's uuid; empty before the load.
    std::wstring ScriptUuid();
    // The log lines whose message is the text, as "<level> <function:..." and the text.
    std::vector<std::string> LinesOf(const std::string& message) const;

    // The stand-in updater as the program folder's "update.exe", and what it recorded there.
    void InstallUpdater() const;
    std::vector<std::string> UpdaterRecord() const;
    // The package path the flow checks: the program folder, the config's folder and file as they stand.
    std::filesystem::path PackagePath(const std::string& localDir = "/update/",
                                      const std::string& localFile = "VarselEX-update.zip") const;

    FakeBackends backends;
    LogCapture log;
    PageHarness harness;
    TempProgramFolder program;
};

// The shipped configuration's version and update port.
std::string ShippedVersion();
std::string ShippedUpdatePort();

}  // namespace norvane::tessel::test
