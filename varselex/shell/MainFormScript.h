#pragma once

#include "dataservice/service/ConnectResponseInfo.h"
#include "dataservice/service/ValueRecords.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Script.h"
#include "tesselcore/ui/MessageBox.h"

#include <cstdint>
#include <memory>
#include <string>

namespace norvane::tessel::test {
class BondListRetry;
}

namespace norvane::tessel::test {

// The main form's page script ("client/main-form"): it caches the page's templates and dialogs,
// restores the user's quote boards after the page's first frame and saves their list whenever a board
// comes, goes or changes its code, and at unload, so that no end of the program loses it; it reacts to
// the backends' level, trade-date and remote-login events, adds, focuses, switches, scrolls and closes
// boards, and runs the window's title bar. Window thread only; backend handlers reach it through WindowThreadContext.
class MainFormScript : public Script {
public:
    using EventHandle = ObjectLocalPtr<dom::Event>;

    MainFormScript();
    ~MainFormScript() override;

    // Switches a board to the code, or adds one for a head-menu search.
    void QuickMacroChangeCode(const std::wstring& code, const std::wstring& name, const std::wstring& market,
                              const std::wstring& searchButton, const std::wstring& registration,
                              const std::wstring& isShowConverted, const std::wstring& isClearBoard);

protected:
    void OnLoad() override;
    void OnUnload() override;
    void OnNativeCall(const std::wstring& name, const std::wstring& param, const Reply& reply) override;

private:
    // Reads the cached dialogs in the tests.
    friend struct MainFormProbe;

    // A page position; -1000 in either coordinate means none.
    struct PressPoint {
        float x = -1000.0F;
        float y = -1000.0F;

        bool IsSet() const { return x != -1000.0F && y != -1000.0F; }
    };

    // UTF-8 bytes and wide text, both ways.
    struct Utf8Converter {
        std::wstring ToWide(const std::string& bytes) const;
        std::string ToUtf8(const std::wstring& text) const;
    };

    // Set-up (MainFormScript.cpp).
    void InitTemplate();
    void LoadVersion();
    // The handlers of the page's elements, after InitTemplate and before the restore.
    void WireEvents();
    void RestoreBoards();
    void SaveBoards();
    void PostRelayout();
    // Closes and opens the box again so that it centres itself in the new size, and logs where.
    void RecentreDialog(ui::MessageBox& box, const std::wstring& param, int width, int height,
                        const wchar_t* dialogClass, const wchar_t* logLabel);

    // Market and login events (MainFormEvents.cpp).
    void PrepareRemoteLoginDialog();
    void RegisterBackendHandlers();
    void OnLoginMessage(int status, const std::string& message);
    void OnConnectEvent(const std::shared_ptr<dataservice::ConnectResponseInfo>& info);
    void OnTradeDateChange();
    // While the session has no bond list, fetches it again until it arrives; then loads it.
    void WatchForBondList();
    void OnBondListArrived();
    // Gives every board its name and bond relation anew; false when it stopped at a board the code
    // table does not know.
    bool RelateBoardsToBonds();
    void OpenRemoteLoginDialog();

    // Quote boards (MainFormBoards.cpp).
    void BindBoardEvents();
    void OnWindowsKeyUp(const EventHandle& event);
    void OnBoardFocusClick(const EventHandle& event);
    void OnBoardCloseClick(const EventHandle& event);
    void OnCustomEvent(const EventHandle& event);
    void OnLastPrice(const EventHandle& event);
    void OnListWheel(const EventHandle& event);
    // Scrolls the quotation list after a board came or one of the width went.
    void AdjustScroll(bool adding, float removedWidth);

    // The settings dialogs and the quote-site selector (MainFormSettings.cpp).
    void WireSettingsDialogs();
    void OpenGeneralSettings();
    // Escape: closes the server settings' confirmation, else the server settings, else the settings.
    void CloseTopmostSettingsDialog();
    void OnServerSettingButton(const EventHandle& event);
    void SaveServerSettings();
    void OnServerDialogMouseDown(const EventHandle& event);
    void OnReconnectCheckboxClick(const EventHandle& event);
    void StepReconnectInterval(int step);
    void OnBroadcast(const std::wstring& name, const std::wstring& message);
    void OnQuoteSiteClick(const EventHandle& event);
    void OnQuoteSiteItemClick(const EventHandle& event);

    // The window frame (MainFormFrame.cpp).
    void BindFrameEvents();
    void OnBarPress(const EventHandle& event);
    void OnBarMove(const EventHandle& event);
    void OnBarRelease();
    void Disarm();
    // A command to the host: a native call with an empty name and no reply.
    void SendHost(const std::wstring& command);

    // The automatic update (MainFormUpdate.cpp).
    // The request from the configuration and the session's account; false, with a log line, when
    // something it needs is missing.
    bool ReadAutoUpdateConfig();
    // The installed version from the configuration; empty when it has none.
    std::wstring GetVersion();
    // Binds the dialogs' buttons, registers the event handler and asks for a version check.
    void InitAutoUpdateBackend();
    void BindUpdateCloseIcons();
    void BindUpdateButtons();
    // An event of the update backend, on the window thread: posts its step.
    void OnUpdateResponsePush(std::shared_ptr<dataservice::UpdateResponse>& response);
    void OfferUpdate(const dataservice::UpdateResponse& answer);
    void StartUpdateDownload(Query& offer, bool forced);
    void RetryUpdateDownload();
    void CancelUpdateDownload();
    void ShowUpdateProgress(std::int64_t downloadedBytes);
    void ShowUpdateFailure();
    void ShowUpdateReady();
    void CloseUpdateSuccessBox();
    // The updater, once the package is found on disk.
    void InstallDownloadedUpdate();
    void OpenUpdateDialog(Query& dialog, float height);
    void CloseUpdateDialog(Query& dialog);

    bool m_isDragArmed = false;
    PressPoint m_areaPressPoint;
    PressPoint m_iconPressPoint;
    std::int32_t m_updateFileSize = 0;
    std::string m_updateReleaseNote;
    std::string m_updateVersion;
    bool m_isForceUpdate = false;
    Query m_boardTemplate;
    Query m_generalSetting;
    Query m_quickMacro;
    Query m_addBoardButton;
    Query m_remoteLoginDialog;
    Query m_tradeDateDialog;
    ui::MessageBox m_remoteLoginBox;
    // ".update-version-main-dialog2", ".update-version-main-dialog1", ".update-version-download-dialog",
    // ".update-download-success-dialog", ".update-download-fail-dialog".
    Query m_forcedUpdateDialog;
    Query m_optionalUpdateDialog;
    Query m_downloadDialog;
    Query m_downloadSuccessDialog;
    Query m_downloadFailDialog;
    ui::MessageBox m_updateSuccessBox;
    // ".setting-confirm-dialog3" and ".setting-confirm-dialog4".
    Query m_forcedInstallDialog;
    Query m_optionalInstallDialog;
    ui::MessageBox m_settingsBox;
    Utf8Converter m_utf8Converter;
    std::shared_ptr<dataservice::UpdateRequest> m_ptrUpdateRequest;
    std::int32_t m_reconnectInterval = 15;
    Query m_serverSettingDialog;
    Query m_quoteSiteContent;
    Query m_quoteSiteDropdown;
    Query m_loginRouteTable;
    Query m_reconnectCheckbox;
    Query m_reconnectTimeShow;
    Query m_serverConfirmDialog;
    bool m_isServerSavePending = false;
    std::wstring m_downloadProgress;
    std::string m_updateContentText;
    bool m_isUpdateSuccessDialogOpen = false;
    std::unique_ptr<BondListRetry> m_bondListRetry;
};

}  // namespace norvane::tessel::test
