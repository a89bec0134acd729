/*
 * Carries a login attempt from the field check to the backend's answer, and handles the
 * verification picture and the progress bar that go with it. StartLogin checks the fields, locks
 * the form, starts the progress timer and hands the credentials to the backend; OnLoginStatus then
 * either records the success or unlocks the form and asks for a new picture. Success leaves the
 * form locked, because the dialog closes only when loginSucceeded_ and marketConnected_ are both
 * set. Pictures arrive through OnPinData and reach the page by way of numbered cache files.
 */
#include "varselex/login/LoginElement.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/Config.h"
#include "dataservice/service/DataService.h"
#include "norvane/graphics/Bitmap.h"
#include "platform/win32/Internet.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>

namespace norvane::tessel::test {

namespace {

// The progress bar's widths in px: a login under way and a status.
constexpr float kLoginStarted = 50;
constexpr float kStatusArrived = 128;
constexpr int kProgressPeriod = 100;
constexpr std::int32_t kPinRetries = 3;
// The pictures the login backend hands over are at most this long.
constexpr std::size_t kPinBufferSize = 1024;

// Statuses of the login SDK's session.
constexpr int kLoginSuccess = 12;
// This status covers several cases that OnLoginStatus tells apart by the text alone: a picture
// that could not be fetched, a client without the right to a picture, and any other refusal.
constexpr int kLoginError = 14;
constexpr int kLoginFailed = 15;
constexpr int kAuthRefused = 16;
constexpr int kReloginRequired = 17;

// The verification picture's box is 90 x 32: a picture of more pixels is refused from its header, before
// any pixel is decoded, so that a login server cannot freeze the window with a huge one.
constexpr std::uint64_t kPinPixelBudget = 256 * 128;
constexpr wchar_t kEmptyPinPicture[] = L"/client/img/login-empty.png";

// Compared on the undecoded bytes.
constexpr char kPinFetchFailed[] = "Get PinImage fail";
constexpr wchar_t kNoPinRight[] = L"客户端没有验证码授权";

// OnPinData shows the same file under the resource path /cache/pin plus the number, so a change of
// folder or name here has to be made there too.
std::filesystem::path PinFile(std::int32_t number)
{
    return std::filesystem::path("./Resources/cache") / ("pin" + std::to_string(number));
}

// False, saying why in the log, for a picture that declares more pixels than the budget.
bool PinPictureFits(const std::string& bytes)
{
    const graphics::Bitmap::Decoding decoding = graphics::Bitmap::Decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), kPinPixelBudget);
    if (decoding.overBudget) {
        TESSEL_LOG(Error) << L"The verification picture is not shown: it declares " << decoding.declared.width
                          << L" x " << decoding.declared.height << L" pixels, more than the " << kPinPixelBudget
                          << L" it may have";
    }
    return !decoding.overBudget;
}

std::wstring Gbk(const std::string& bytes)
{
    return Utility::ConvertStringWidthEncoding(bytes, L"GBK");
}

// Overwrites a copy of a secret before it is released.
void Wipe(std::string& secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

}  // namespace

// The button's logining attribute is the lock against a second attempt: it is set before the
// backend is called, and StopLoginBusy sets it back to false. Without it, a second StartLoginBusy
// would overwrite progressTimerId_ and leave the first timer with no id to stop it by.
void LoginElement::StartLogin(bool clearTip)
{
    if (clearTip) {
        ShowTip(L"");
    }
    if (loginButton_.Attr(L"logining") == L"true") {
        return;
    }
    if (CheckInput()) {
        loginButton_.Attr(L"logining", L"true");
        StartLoginBusy();
        SetProgress(kLoginStarted);
        DoLogin();
    }
}

bool LoginElement::CheckInput()
{
    account_ = accountField_.Val();
    password_ = passwordField_.Val();
    captcha_ = codeField_.Val();
    struct Check {
        bool passed;
        Query* focus;
        const wchar_t* tip;
    };
    // The four conditions are evaluated while the array is built, so the connection is queried
    // even when a field is empty. The order decides which tip wins: with account and code both
    // empty, the account tip is shown and that field gets the focus.
    const std::array<Check, 4> checks = {{
        {!account_.empty(), &accountField_, L"请输入账号!"},
        {!password_.empty(), &passwordField_, L"请输入密码!"},
        {!captcha_.empty(), &codeField_, L"请输入验证码!"},
        {win32::HasInternetConnection(), nullptr, L"请检查网络状态!"},
    }};
    for (const Check& check : checks) {
        if (!check.passed) {
            if (check.focus != nullptr) {
                check.focus->Focus();
            }
            ShowTip(check.tip);
            return false;
        }
    }
    ShowTip(L"");
    return true;
}

// Reads the members that CheckInput filled, not the fields, so it relies on that check having
// passed. The narrow copies live until the end of this method, except the password's, which is
// overwritten once Login returns.
void LoginElement::DoLogin()
{
    const std::shared_ptr<dataservice::LoginBackend> login = GetLoginBackend();
    if (login == nullptr) {
        return;
    }
    std::string user = Utility::ConvertString(account_);
    std::string password = Utility::ConvertString(password_);
    std::string pin = Utility::ConvertString(captcha_);
    login->Login(user.c_str(), password.c_str(), pin.c_str());
    Wipe(password);
}

// Each change made here has its counterpart in StopLoginBusy; a class, lock or element added to
// one has to be undone in the other, or it outlasts the attempt.
void LoginElement::StartLoginBusy()
{
    loginButton_.Text(L"正在登录").AddClass(L"button-logining");
    tipLabel_.Text(L"正在登录中，请耐心等待...").AddClass(L"logining-tip");
    for (Query* field : {&accountField_, &passwordField_, &codeField_}) {
        field->Attr(L"disabled", L"true");
    }
    GetShadowRoot().Find(L".nullify").Show();
    Query bar = GetShadowRoot().Find(L".progress-bar");
    bar.Show();
    bar.FirstChild().AddClass(L"start-time");
    progressTimerId_ = SetInterval([this] { OnProgressTick(); }, kProgressPeriod);
}

// Draws the value, then adds one, so the bar creeps 1 px per tick between the jumps made by
// SetProgress. From 50, with no jump in between, the first tick draws 50 and the 239th draws 288,
// stops the timer and adds finish-time.
void LoginElement::OnProgressTick()
{
    const Query bar = GetShadowRoot().Find(L".progress-bar");
    if (progressValue_ >= kFullProgress) {
        ClearInterval(progressTimerId_);
        progressTimerId_ = -1;
        bar.LastChild().AddClass(L"finish-time");
    }
    GetShadowRoot().Find(L".progress-value-be").Width(progressValue_);
    progressValue_ += 1;
}

void LoginElement::SetProgress(float width)
{
    if (GetShadowRoot().Find(L".progress-bar").LastChild().HasClass(L"finish-time")) {
        return;
    }
    GetShadowRoot().Find(L".progress-value-be").Width(width);
    progressValue_ = width;
}

// Clears the tip on its way, so a caller with a message has to show it after this call, as
// OnLoginStatus does.
void LoginElement::StopLoginBusy()
{
    loginButton_.Text(L"登录").Attr(L"logining", L"false");
    ShowTip(L"");
    for (Query* field : {&accountField_, &passwordField_, &codeField_}) {
        field->Attr(L"disabled", L"false");
    }
    GetShadowRoot().Find(L".nullify").Hide();
    tipLabel_.RemoveClass(L"logining-tip");
    loginButton_.RemoveClass(L"button-logining");
    Query bar = GetShadowRoot().Find(L".progress-bar");
    bar.Hide();
    bar.FirstChild().RemoveClass(L"start-time");
    if (progressTimerId_ != -1) {
        ClearInterval(progressTimerId_);
        progressTimerId_ = -1;
    }
    progressValue_ = 0;
    // With this class left in place, SetProgress would ignore the jumps of the next attempt.
    bar.LastChild().RemoveClass(L"finish-time");
}

void LoginElement::OnLoginStatus(int status, const std::string& text)
{
    dataservice::GetDataService()->SetSessionStorageItem(L"login-account", account_);
    SetProgress(kStatusArrived);
    if (status == kLoginSuccess) {
        RememberAccount();
        dataservice::GetDataService()->SetLocalStorageItem(L"DisplayTransactionByTransaction",
                                                           displayTransactionByTransaction_);
        FlushLocalStorage();
        loginSucceeded_ = true;
        pinRetriesLeft_ = kPinRetries;
        pinRequestPending_ = false;
        CloseWhenBothSucceeded();
        ShowConnectingTip();
        return;
    }
    if (status == kLoginError && text == kPinFetchFailed) {
        StopLoginBusy();
        // Three failed fetches in a row each ask for another picture; the fourth only frees the
        // form, which ends the cycle of failure and request. A picture that passes the size check
        // in OnPinData, or a successful login, restores the three.
        if (pinRetriesLeft_ > 0) {
            --pinRetriesLeft_;
            TESSEL_LOG(Debug) << L"验证码获取失败！" << Gbk(text);
            ShowTip(L"验证码获取失败！");
            if (const std::shared_ptr<dataservice::LoginBackend> login = GetLoginBackend()) {
                login->RefreshPin();
            }
        }
        return;
    }
    // Every status that ends the attempt frees the form: a refusal, and a failure of the server's
    // replies (the login reply, or the records fetched after it), after which the SDK waits for a new login.
    if (status != kLoginError && status != kAuthRefused && status != kLoginFailed && status != kReloginRequired) {
        return;
    }
    const std::wstring message = Gbk(text);
    StopLoginBusy();
    TESSEL_LOG(Debug) << L"[霁舟登录认证回调]" << message;
    ShowTip(message);
    const std::shared_ptr<dataservice::LoginBackend> login = GetLoginBackend();
    if (login == nullptr) {
        return;
    }
    // The session would retry a failed request with the credentials typed, and a login the user has
    // seen fail would complete by itself: the failure shown ends the attempt.
    if (status == kLoginFailed) {
        login->Logout();
    }
    login->RefreshPin();
    if (status == kLoginError && message == kNoPinRight) {
        login->Logout();
        if (!marketConnected_) {
            ConnectToHqServer(L"backend.market.dorn", L"dorn");
        }
    }
}

void LoginElement::CloseWhenBothSucceeded()
{
    if (!loginSucceeded_ || !marketConnected_ || closeSent_) {
        return;
    }
    // This also ends the timer: the next tick finds 288 reached, stops itself and marks the bar as
    // finished.
    SetProgress(kFullProgress);
    closeSent_ = true;
    SendCommand(L"close");
}

void LoginElement::RequestPinPicture()
{
    if (pinRequestPending_) {
        return;
    }
    pinRequestPending_ = true;
    ShowPinPicture(kEmptyPinPicture);
    if (const std::shared_ptr<dataservice::LoginBackend> login = GetLoginBackend()) {
        login->RefreshPin();
    }
}

void LoginElement::OnPinData(const char* data, int length)
{
    // Cleared before the length is looked at, so that an empty answer also lets RequestPinPicture
    // ask again.
    pinRequestPending_ = false;
    if (length <= 0) {
        return;
    }
    const std::string bytes(data, std::min(static_cast<std::size_t>(length), kPinBufferSize));
    if (!PinPictureFits(bytes)) {
        ShowPinPicture(kEmptyPinPicture);
        return;
    }
    if (pinCounter_ != 0 && !DeletePinFile(pinCounter_)) {
        TESSEL_LOG(Debug) << L"删除验证码配置文件失败！";
        ShowTip(L"删除验证码配置文件失败！");
    }
    // The first picture is written as pin1; the second removes pin1 and becomes pin2, so the path
    // shown changes each time. A file that cannot be removed only brings a tip, and the new
    // picture is still written.
    ++pinCounter_;
    std::ofstream file(PinFile(pinCounter_), std::ios::binary | std::ios::trunc);
    if (!file) {
        TESSEL_LOG(Debug) << L"新增验证码配置文件失败！";
        ShowTip(L"新增验证码配置文件失败！");
    } else {
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.put('\0');
        file.close();
        ShowPinPicture(L"/cache/pin" + std::to_wstring(pinCounter_));
    }
    pinRetriesLeft_ = kPinRetries;
}

void LoginElement::ShowPinPicture(const std::wstring& path)
{
    GetShadowRoot()
        .Find(L".login-captcha-frame-right-picture-resources")
        .Css(cssom::CssPropertyName::BackgroundImage, Variant(L"url(" + path + L")"));
}

bool LoginElement::DeletePinFile(std::int32_t number)
{
    std::error_code error;
    return std::filesystem::remove(PinFile(number), error);
}

// An exception during the read and a plain false from ReadInitFile end the same way, with read
// still false, so the caller gets one tip and one result for both.
bool LoginElement::ReadConfigFile()
{
    bool read = false;
    try {
        const FileEncrypter guard("");
        read = CConfig::GetInstance().ReadInitFile(L"/config/config.json");
    } catch (const std::exception& failure) {
        TESSEL_LOG(Error) << L"config.json: " << std::string(failure.what());
    }
    if (!read) {
        TESSEL_LOG(Trace) << L"config.json配置文件读取失败";
        ShowTip(L"json配置文件读取失败!");
    }
    return read;
}

}  // namespace norvane::tessel::test
