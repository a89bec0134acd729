#pragma once

#include "dataservice/service/ConnectResponseInfo.h"
#include "dataservice/service/LoginBackend.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// The login form "login-element", the whole page of the login dialog: it checks the fields, logs the
// user in through the login backend with the code of the verification picture, shows progress and the
// server's answers, connects the market backend to the configured quote servers meanwhile, and asks
// its host to close the dialog with OK ("close") once both have succeeded. Window thread only; the
// backends' handlers are brought there by WindowThreadContext.
class LoginElement : public dom::HtmlCustomElement {
public:
    // The element of the tag, with its style and template read afresh.
    static ObjectLocalPtr<dom::HtmlCustomElement> CreateInstance(const std::wstring& tag);

    LoginElement(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);
    ~LoginElement() override;

    ObjectLocalPtr<dom::Element> CloneElement() const override;

protected:
    void OnConnected() override;
    void OnDisconnected() override;
    void OnAttributeChanged(const std::set<std::wstring>& names) override;
    void OnSizeChanged() override;

private:
    // The progress bar's full width in px.
    static constexpr float kFullProgress = 288;

    // Start-up.
    void InitControl();
    void BindEvents();
    void BindThreeStateButtons(Query scope, const std::vector<std::wstring>& classes);
    void BindPasswordHelpers();
    bool ReadConfigFile();

    // The login.
    // The login button, and Enter in the code field, which leaves the tip as it is.
    void StartLogin(bool clearTip);
    bool CheckInput();
    void DoLogin();
    void StartLoginBusy();
    void StopLoginBusy();
    void OnProgressTick();
    void SetProgress(float width);
    void OnLoginStatus(int status, const std::string& text);
    // Sends "close" once, when the login and the quote connection have both succeeded.
    void CloseWhenBothSucceeded();

    // The verification picture.
    void RequestPinPicture();
    void OnPinData(const char* data, int length);
    // Shows the picture of the resource path in the picture's field.
    void ShowPinPicture(const std::wstring& path);
    // Removes the picture file of a number; false when it cannot, or when there is no file to remove.
    static bool DeletePinFile(std::int32_t number);

    // The soft keyboard and the fields.
    void OnKeyboardButton();
    void OnKeyboardPress(const std::wstring& param);
    void HideKeyboard();
    void OnShowPasswordButton();
    void OnGuideButton();
    void OnSettingButton();
    void OnPageMouseDown(ObjectLocalPtr<dom::Event> event);

    // The quote-server connection.
    void ConnectToHqServer(const std::wstring& uri, const std::wstring& site);
    void OnConnectResult(std::shared_ptr<dataservice::ConnectResponseInfo> info);
    void OnConnectEvent(std::shared_ptr<dataservice::ConnectResponseInfo> info);
    // While the login has succeeded and the quote servers have not answered: the tip says so, with
    // the market-data client's last report.
    void ShowConnectingTip();

    // The server settings box and the remembered accounts, each with the steps the form calls at its
    // points: restoring at start-up, binding, opening, remembering after a successful login.
    void LoadServerSetting();
    void BindSettingEvents();
    void OpenSettingDialog();
    void SaveServerSetting();
    void OnSettingDialogMouseDown(ObjectLocalPtr<dom::Event> event);
    void OnQuoteSiteFieldClick();
    void OnQuoteSiteItemClick(Query item);
    void ShowQuoteSiteClosed();
    void OnReconnectionBoxClick();
    // The add (+1) and sub (-1) buttons, each acting only inside its range of seconds.
    void StepReconnectSeconds(int step);
    void OnServerSettingButton(Query button);
    void OnConfirmButton();
    void CloseConfirmDialog();
    void CloseSettingDialog();
    void RestoreAccounts();
    void BindAccountEvents();
    void CloseAccountList();
    void RememberAccount();

    // The history of accounts that logged in, most recent first, and the account list built from it.
    void AddHisAccount(const std::wstring& entry);
    void SaveHisAccount();
    void ReadHisAccount();
    void FillAccountList();
    void OnAccountListButton();
    void OnAccountListClick(const ObjectLocalPtr<dom::Event>& event);
    void OnAccountFieldKey(const std::wstring& code);
    void OnTabFromAccountField(const ObjectLocalPtr<dom::Event>& event);

    // The native call of a host command: an empty name, the command as the parameter.
    void SendCommand(const std::wstring& command);
    void ShowTip(const std::wstring& text);
    std::shared_ptr<dataservice::LoginBackend> GetLoginBackend() const;
    // DataService::FlushLocalStorage while the local storage lies in clear.
    static void FlushLocalStorage();

    // Control handles.
    Query accountField_;
    Query accountListButton_;
    Query accountList_;
    Query accountRows_;
    Query accountRowTemplate_;
    Query clearButton_;
    Query passwordField_;
    Query keyboardButton_;
    Query codeField_;
    Query rememberBox_;
    Query loginButton_;
    Query tipLabel_;
    Query settingDialog_;
    Query pictureRefreshButton_;
    Query quoteSiteField_;
    Query quoteSiteList_;
    Query routeTable_;
    Query reconnectionBox_;
    Query reconnectionSeconds_;
    Query confirmDialog_;

    // State.
    std::wstring account_;
    std::wstring password_;
    std::wstring captcha_;
    std::wstring displayTransactionByTransaction_;
    std::vector<std::wstring> history_;
    // Where the focus went when it last left the account field, until the next key.
    ObjectLocalPtr<dom::EventTarget> accountLeftFor_;
    std::int32_t progressTimerId_ = -1;
    std::int32_t reconnectSeconds_ = 15;
    std::int32_t pinCounter_ = 0;
    bool marketConnected_ = false;
    bool loginSucceeded_ = false;
    float progressValue_ = 0;
    bool pinRequestPending_ = false;
    std::int32_t pinRetriesLeft_ = 3;
    bool saveRequested_ = false;
    bool closeSent_ = false;
    // The market-data client's last report of its own (a server refused, a site lost), decoded.
    std::wstring lastFeedReport_;
};

}  // namespace norvane::tessel::test
