// The main form's automatic update: the request from the configuration, the version check at every
// load, the offer, download, failure and ready dialogs, and the start of the outside updater.

#include "varselex/shell/MainFormScript.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "dataservice/service/UpdateBackend.h"
#include "platform/win32/Process.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/WindowThreadContext.h"
#include "varselex/bars/RealTimeHint.h"
#include "varselex/shell/MainFormSupport.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

namespace norvane::tessel::test {

namespace {

using dataservice::UpdateBackend;
using dataservice::UpdateRequest;
using dataservice::UpdateResponse;

constexpr const wchar_t* kUpdateBackendId = L"backend.update.qx";
constexpr const char* kUpdater = "update.exe";
constexpr float kDialogWidth = 480;
constexpr float kOfferHeight = 266;
constexpr float kDownloadHeight = 278;

// The event codes of the update backend.
constexpr int kVersionAnswer = 0;
constexpr int kFailure = 2;
constexpr int kUnreachable = 3;
constexpr int kProgress = 4;
constexpr int kPackageReady = 99;

// Asked for anew at each use. The result can be null, and each caller tests it before going on.
std::shared_ptr<UpdateBackend> GetUpdateBackend()
{
    return dataservice::GetDataService()->GetUpdateBackend(kUpdateBackendId, L"");
}

// The configuration in clear while its guard lives; an empty document when it cannot be decrypted.
std::shared_ptr<Json> LoadConfig()
{
    try {
        // The guard must be declared before the load: the returned document is built before the
        // guard is destroyed, so the file is read while the guard still lives.
        const FileEncrypter guard("");
        return Json::Load(L"/config/config.json");
    } catch (const std::exception& failure) {
        // The failure ends here. Callers get the empty document and notice it when their own
        // section is missing.
        TESSEL_LOG(Error) << L"config.json: " << std::string(failure.what());
    }
    return Json::Create();
}

// "  5.00MB" for 5242880 bytes.
std::string SizeText(std::int32_t size)
{
    char buffer[128] = {};
    // Dividing by 1024.0 keeps the fraction: 1572864 bytes give "  1.50MB" and 0 gives "  0.00MB".
    // The two leading spaces separate the size from the text that callers put before it.
    std::snprintf(buffer, sizeof(buffer) - 1, "  %.2fMB", static_cast<double>(static_cast<float>(size / 1024.0 / 1024.0)));
    return buffer;
}

// The process's working folder; empty when it cannot be had.
std::string CurrentDirectory()
{
    // With a null buffer and size 0, getcwd allocates the result with malloc, so it has to be
    // released with free and not with delete.
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    return path != nullptr ? std::string(path.get()) : std::string();
}

// A file that can be opened for reading; a folder is none.
bool IsReadableFile(const std::string& path)
{
    // The error_code overload keeps is_directory from throwing; on an error it answers false and
    // the open decides. The folder test is needed because a stream on a folder can count as open
    // on some systems.
    std::error_code ignored;
    return !std::filesystem::is_directory(path, ignored) && std::ifstream(path, std::ios::binary).is_open();
}

// Without a document the hint is dropped, so callers can pass GetDocument() unchecked.
void ShowErrorHint(const ObjectLocalPtr<dom::Document>& document, const std::wstring& text)
{
    if (document) {
        RealTimeHint::Show(document, L"错误：", text, 3);
    }
}

// The window thread waits for the updater; a start that fails is silent.
void RunUpdater(const std::string& folder)
{
    if (const std::optional<int> pid = win32::StartProcess(folder + "/" + kUpdater, {})) {
        win32::WaitForProcess(*pid);
    }
}

// Starts the updater without looking for a package first, unlike InstallDownloadedUpdate.
void RunUpdaterInWorkingFolder()
{
    const std::string folder = CurrentDirectory();
    // An empty folder would turn the path into "/update.exe", at the root of the file system.
    if (!folder.empty()) {
        RunUpdater(folder);
    }
}

// A click on the element of the dialog runs the step; the event is not read.
void OnClick(Query& dialog, const wchar_t* selector, std::function<void()> step)
{
    // The handler owns the step, because the click comes long after this call has returned. Steps
    // that capture the script need it to be alive at the click.
    dialog.Find(selector).Click([step = std::move(step)](ObjectLocalPtr<dom::Event>) { step(); });
}

}  // namespace

// Json::Load gives an empty document for a missing or unreadable file, so neither read meets a
// missing document.
std::wstring MainFormScript::GetVersion()
{
    const std::shared_ptr<Json> config = LoadConfig();
    if (config->Get(L"/version") == nullptr) {
        TESSEL_LOG(Error) << L"版本号配置不存在!";
        return std::wstring();
    }
    return config->GetString(L"/version/0/version-number", L"");
}

// Builds m_ptrUpdateRequest from the configuration, the version and the logged-in account. The
// checks all come before the assignment, so a false result leaves an earlier request as it was.
bool MainFormScript::ReadAutoUpdateConfig()
{
    const std::shared_ptr<Json> config = LoadConfig();
    if (config->Get(L"/auto-update") == nullptr) {
        TESSEL_LOG(Error) << L"自动升级参数配置段不存在!";
        return false;
    }
    // This reads the configuration a second time. The guard of the first read went when LoadConfig
    // returned, so the two guards do not overlap.
    const std::wstring version = GetVersion();
    const std::wstring account = dataservice::GetDataService()->GetSessionStorageItem(L"login-account");
    if (version.empty()) {
        TESSEL_LOG(Error) << L"读取当前版本号失败!";
        return false;
    }
    // The account comes from session storage, so no request can be built until "login-account" has
    // been stored there.
    if (account.empty()) {
        TESSEL_LOG(Error) << L"获取当前用户ID失败!";
        return false;
    }
    // Reads from the first "auto-update" entry: "update_port" becomes /auto-update/0/update_port.
    // A missing key gives an empty field and does not make the read fail.
    const auto text = [&](const wchar_t* key) {
        return m_utf8Converter.ToUtf8(config->GetString(std::wstring(L"/auto-update/0/") + key, L""));
    };
    // A new object each time, so a holder of the earlier pointer does not see its fields change.
    m_ptrUpdateRequest = std::make_shared<UpdateRequest>();
    m_ptrUpdateRequest->user_id = m_utf8Converter.ToUtf8(account);
    m_ptrUpdateRequest->client_name = text(L"client_name");
    m_ptrUpdateRequest->current_version = m_utf8Converter.ToUtf8(version);
    m_ptrUpdateRequest->server_ip = text(L"update_server_ip");
    m_ptrUpdateRequest->server_port = text(L"update_port");
    m_ptrUpdateRequest->local_dir = text(L"update_local_dir");
    m_ptrUpdateRequest->local_file = text(L"update_local_file");
    return true;
}

// Sets the update up in order: request, buttons, backend, event handler, version check. The
// handler is registered before the check is posted, so that the answer finds it in place. When the
// configuration cannot be read, neither the buttons are bound nor the backend started.
void MainFormScript::InitAutoUpdateBackend()
{
    if (!ReadAutoUpdateConfig()) {
        return;
    }
    BindUpdateButtons();
    if (m_ptrUpdateRequest == nullptr) {
        TESSEL_LOG(Error) << L"自动升级配置参数指针m_ptrUpdateRequest为空。";
        return;
    }
    const std::shared_ptr<UpdateBackend> backend = GetUpdateBackend();
    if (backend == nullptr) {
        return;
    }
    backend->Start();
    // The handler runs on the window thread and only while this script lives: the backend keeps it
    // after the page has gone.
    backend->SetUpdateEventHandler(
        GetUuid(), WindowThreadContext<MainFormScript>::Wrap<void(std::shared_ptr<UpdateResponse>&)>(
                       this, [this](std::shared_ptr<UpdateResponse>& response) { OnUpdateResponsePush(response); }));
    Post(
        [this, backend] {
            // The version is checked only after the backend has accepted the request. The captured
            // pointer keeps the backend alive until this task has run.
            if (backend->SetUpdateRequest(m_ptrUpdateRequest)) {
                backend->CheckVersion();
            }
        },
        false);
}

void MainFormScript::BindUpdateCloseIcons()
{
    OnClick(m_forcedInstallDialog, L".close3", [this] { CloseUpdateDialog(m_forcedInstallDialog); });
    OnClick(m_optionalInstallDialog, L".close4", [this] { CloseUpdateDialog(m_optionalInstallDialog); });
    OnClick(m_downloadDialog, L".update-close1", [this] { CancelUpdateDownload(); });
    // What is on screen here is a clone held by m_updateSuccessBox, so the icon has to close that
    // box; CloseUpdateDialog would act on the member query instead.
    OnClick(m_downloadSuccessDialog, L".update-close2", [this] { CloseUpdateSuccessBox(); });
    OnClick(m_downloadFailDialog, L".update-close3", [this] { CloseUpdateDialog(m_downloadFailDialog); });
}

void MainFormScript::BindUpdateButtons()
{
    // The forced offer gets a confirm button and no cancel button, while the optional offer below
    // gets both. The flag tells StartUpdateDownload which of the two was accepted.
    OnClick(m_forcedUpdateDialog, L"#confirm-button", [this] { StartUpdateDownload(m_forcedUpdateDialog, true); });
    OnClick(m_optionalInstallDialog, L"#cancel-button", [this] { CloseUpdateDialog(m_optionalInstallDialog); });
    OnClick(m_optionalInstallDialog, L"#confirm-button", [] { RunUpdaterInWorkingFolder(); });
    OnClick(m_forcedInstallDialog, L"#confirm-button", [] { RunUpdaterInWorkingFolder(); });
    OnClick(m_downloadSuccessDialog, L"#confirm-button", [this] { InstallDownloadedUpdate(); });
    OnClick(m_optionalUpdateDialog, L"#cancel-button", [this] { CloseUpdateDialog(m_optionalUpdateDialog); });
    OnClick(m_optionalUpdateDialog, L"#confirm-button", [this] { StartUpdateDownload(m_optionalUpdateDialog, false); });
    OnClick(m_downloadFailDialog, L"#confirm-button", [this] { RetryUpdateDownload(); });
    OnClick(m_downloadDialog, L"#cancel-button", [this] { CancelUpdateDownload(); });
}

// Turns the backend's events into posted tasks that work on the dialogs. An unknown code is
// ignored.
void MainFormScript::OnUpdateResponsePush(std::shared_ptr<UpdateResponse>& response)
{
    if (response == nullptr) {
        return;
    }
    // The tasks run after this call, when the caller's reference may be gone or changed. Their own
    // shared pointer keeps the response alive until then.
    const std::shared_ptr<UpdateResponse> event = response;
    switch (event->code) {
    case kVersionAnswer:
        Post([this, event] { OfferUpdate(*event); }, false);
        break;
    case kFailure:
        Post([this] { ShowUpdateFailure(); }, false);
        // The setting governs the hint alone; the failure dialog posted above appears either way.
        if (mainform::HintsShown()) {
            Post([this, event] { ShowErrorHint(GetDocument(), L"软件包v" + event->new_version + L"下载失败！"); }, false);
        }
        break;
    case kUnreachable:
        // Any status other than "0000" passes without a hint, as does this one while hints are
        // off.
        if (event->status == L"0000" && mainform::HintsShown()) {
            Post([this] { ShowErrorHint(GetDocument(), L"软件升级服务器连接失败"); }, false);
        }
        break;
    case kProgress:
        Post([this, event] { ShowUpdateProgress(event->downloaded_size); }, false);
        break;
    case kPackageReady:
        Post([this] { ShowUpdateReady(); }, false);
        break;
    default:
        break;
    }
}

// Stores what the backend knows of the new package, then opens the forced or the optional offer
// according to the status. Size and release note come from the backend, status and version from
// the answer.
void MainFormScript::OfferUpdate(const UpdateResponse& answer)
{
    const std::string status = m_utf8Converter.ToUtf8(answer.status);
    const std::string version = m_utf8Converter.ToUtf8(answer.new_version);
    const std::shared_ptr<UpdateBackend> backend = GetUpdateBackend();
    if (backend == nullptr) {
        return;
    }
    const std::int32_t size = backend->GetUpdateFileSize();
    m_updateReleaseNote = backend->GetUpdateVersionInfo();
    // Without a size, the earlier size and version stay for the download text and the progress
    // bar. The headline below still uses this answer's own values.
    if (size != 0) {
        m_updateFileSize = size;
        m_updateVersion = version;
    }
    if (status.empty()) {
        return;
    }
    const std::string sizeText = SizeText(size);
    Query* offer = nullptr;
    std::string headline;
    // For version 2.1.0 and 5242880 bytes the headline reads "新版本v2.1.0已发布，需强制更新！  5.00MB". A
    // status outside the four listed here opens no dialog.
    if (status == "0001" || status == "0003") {
        // ShowUpdateReady reads this later to decide whether the success dialog keeps its close
        // header.
        m_isForceUpdate = true;
        offer = &m_forcedUpdateDialog;
        headline = "新版本v" + version + "已发布，需强制更新！" + sizeText;
    } else if (status == "0002" || status == "0004") {
        offer = &m_optionalUpdateDialog;
        headline = "新版本v" + version + "已发布，可选择更新。" + sizeText;
    } else {
        return;
    }
    offer->Find(L".tip-top-info-text2").Text(m_utf8Converter.ToWide(headline));
    offer->Find(L".tip-text-content").Text(m_utf8Converter.ToWide(m_updateReleaseNote));
    OpenUpdateDialog(*offer, kOfferHeight);
}

// Closes the offer first, so it goes away even when there is no backend to download with.
void MainFormScript::StartUpdateDownload(Query& offer, bool forced)
{
    CloseUpdateDialog(offer);
    const std::shared_ptr<UpdateBackend> backend = GetUpdateBackend();
    if (backend == nullptr) {
        return;
    }
    // Kept as a member because the retry and the failure dialog show the same text again, such as
    // "v2.1.0版本  5.00MB".
    m_updateContentText = "v" + m_updateVersion + "版本" + SizeText(m_updateFileSize);
    m_downloadDialog.Find(L".update-content-text2").Text(m_utf8Converter.ToWide(m_updateContentText));
    if (forced) {
        m_downloadDialog.Find(L".update-content-update-btn").Hide();
        // This icon is bound to CancelUpdateDownload, so hiding it takes that way out of a forced
        // download.
        m_downloadDialog.Find(L".update-close1").Hide();
    }
    Post([this] { OpenUpdateDialog(m_downloadDialog, kDownloadHeight); }, false);
    backend->StartDownload();
}

void MainFormScript::RetryUpdateDownload()
{
    CloseUpdateDialog(m_downloadFailDialog);
    // Resets the bar, which would otherwise open at the width the failed attempt had reached. A
    // new failure before any progress then shows 1% too.
    m_downloadProgress = L"1%";
    const std::shared_ptr<UpdateBackend> backend = GetUpdateBackend();
    if (backend == nullptr) {
        return;
    }
    m_downloadDialog.Find(L".update-content-text2").Text(m_utf8Converter.ToWide(m_updateContentText));
    m_downloadDialog.Find(L"#progress").Css(cssom::CssPropertyName::Width, cssom::Length(m_downloadProgress));
    Post([this] { OpenUpdateDialog(m_downloadDialog, kDownloadHeight); }, false);
    backend->StartDownload();
}

// Serves both the cancel button and the close icon of the download dialog. The dialog closes even
// when the backend is missing.
void MainFormScript::CancelUpdateDownload()
{
    CloseUpdateDialog(m_downloadDialog);
    if (const std::shared_ptr<UpdateBackend> backend = GetUpdateBackend()) {
        backend->CancelDownload();
    }
}

// The percentage divides by the size of the last answer that had one; without one the bar stays.
void MainFormScript::ShowUpdateProgress(std::int64_t downloadedBytes)
{
    const std::int32_t downloaded = static_cast<std::int32_t>(downloadedBytes);
    if (m_updateFileSize <= 0) {
        TESSEL_LOG(Trace) << L"have download progress without a package size: m_haveDownloaded = " << downloaded
                          << L" m_updateFileSize = " << m_updateFileSize;
        return;
    }
    // Multiplying first keeps the integer division from giving 0 for every partial download, and
    // 64 bits hold the product: 41943040 * 100 is beyond 32 bits. With a size of 83886080 the
    // result is 50; fractions are cut off.
    const std::int64_t percent = static_cast<std::int64_t>(downloaded) * 100 / m_updateFileSize;
    TESSEL_LOG(Trace) << L"have download percent1: " << percent << L"%" << L"-------" << L"m_haveDownloaded = "
                      << downloaded << L" m_updateFileSize = " << m_updateFileSize;
    // A count above the package size leaves the bar at its last width instead of going past 100%.
    // An equal count passes and shows 100%.
    if (downloaded > m_updateFileSize) {
        return;
    }
    const std::wstring text = std::to_wstring(percent) + L"%";
    TESSEL_LOG(Trace) << L"have download percent2: " << text;
    // Remembered so that ShowUpdateFailure can draw its bar where the download stopped.
    m_downloadProgress = text;
    m_downloadDialog.Find(L"#progress").Css(cssom::CssPropertyName::Width, cssom::Length(text));
}

// Replaces the download dialog with the failure dialog, which repeats its text and last progress.
// Both are filled in before the dialog opens.
void MainFormScript::ShowUpdateFailure()
{
    CloseUpdateDialog(m_downloadDialog);
    m_downloadFailDialog.Find(L"#progress").Css(cssom::CssPropertyName::Width, cssom::Length(m_downloadProgress));
    m_downloadFailDialog.Find(L".update-content-text2").Text(m_utf8Converter.ToWide(m_updateContentText));
    OpenUpdateDialog(m_downloadFailDialog, kDownloadHeight);
}

void MainFormScript::ShowUpdateReady()
{
    CloseUpdateDialog(m_downloadDialog);
    // The text and the hidden header must be set before the clone is made below, since the box
    // shows the clone and not this query.
    m_downloadSuccessDialog.Find(L".update-content-text2")
        .Text(m_utf8Converter.ToWide("v" + m_updateVersion + "版本" + SizeText(m_updateFileSize)));
    if (m_isForceUpdate) {
        m_downloadSuccessDialog.Find(L".update-header-close").Hide();
    }
    // A box still open from an earlier answer goes first: nothing could close it once the box holds
    // the new clone.
    CloseUpdateSuccessBox();
    m_updateSuccessBox.Attach(m_downloadSuccessDialog.Clone(true, true, true));
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    m_updateSuccessBox.Build(document, Query(document, L"body"))
        .SetSize(kDialogWidth, kDownloadHeight)
        .SetModal(true)
        .Open();
    // Lets CloseUpdateSuccessBox tell an open box from one that was closed or not yet built.
    m_isUpdateSuccessDialogOpen = true;
}

// Can be called at any time: the flag makes a second call, or one before the first box, do
// nothing.
void MainFormScript::CloseUpdateSuccessBox()
{
    if (m_isUpdateSuccessDialogOpen) {
        m_updateSuccessBox.Close();
        m_isUpdateSuccessDialogOpen = false;
    }
}

// Runs the updater only once the downloaded package is found to be readable. The success box
// closes first, whatever comes of the checks.
void MainFormScript::InstallDownloadedUpdate()
{
    CloseUpdateSuccessBox();
    const std::string folder = CurrentDirectory();
    if (folder.empty() || m_ptrUpdateRequest == nullptr) {
        return;
    }
    // The parts are joined without separators, so local_dir must bring its own slashes: "/opt/app"
    // + "/update/" + "a.zip" gives "/opt/app/update/a.zip".
    const std::string package = folder + m_ptrUpdateRequest->local_dir + m_ptrUpdateRequest->local_file;
    if (!IsReadableFile(package)) {
        TESSEL_LOG(Info) << "升级文件[" << package << "]不存在！";
        if (mainform::HintsShown()) {
            ShowErrorHint(GetDocument(), L"升级文件" + m_utf8Converter.ToWide(m_ptrUpdateRequest->local_file) + L"不存在！");
        }
        return;
    }
    RunUpdater(folder);
}

// Fill in the dialog's text before calling this. Without a document nothing opens and the caller
// is not told.
void MainFormScript::OpenUpdateDialog(Query& dialog, float height)
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    if (!document) {
        return;
    }
    ui::MessageBox(dialog).Build(document, Query(document, L"body")).SetSize(kDialogWidth, height).SetModal(true).Open();
}

void MainFormScript::CloseUpdateDialog(Query& dialog)
{
    // Opening and closing each wrap the same query in a temporary MessageBox, so no box has to be
    // kept between them.
    ui::MessageBox(dialog).Close();
}

}  // namespace norvane::tessel::test
