#pragma once

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <string>

namespace norvane::tessel::test {

// The password change page of the settings dialog ("change-password"): the logged-in account, the old
// password, the new one and its confirmation, checked against the password rule and sent through the
// login backend on "/save/change-password"; the backend's answer closes the dialog or shows why the
// change failed. Passwords can be typed on the on-screen keyboard and shown in clear. The page keeps
// its copies of the passwords only until the backend has taken them. Window thread only; the backend's
// answer reaches it there.
class ChangePassword : public dom::HtmlCustomElement {
public:
    ChangePassword(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);
    ~ChangePassword() override;

    // The element of the tag with the shared sheet, its own sheet and its template, read at every call.
    static ObjectLocalPtr<dom::HtmlCustomElement> CreateInstance(const std::wstring& tag);

    ObjectLocalPtr<dom::Element> CloneElement() const override;

    // Whether a new password meets the rule: 8 to 16 bytes of UTF-8 holding an ASCII letter, an ASCII
    // digit and one of the special characters !#$%&()*+,-./<=>?@[]^_{|}~.
    static bool MeetsPasswordRule(const std::wstring& password);

protected:
    void OnConnected() override;
    void OnDisconnected() override;
    void OnCall(const std::wstring& uri, const std::wstring& param, const Reply& reply) override;

private:
    using EventHandle = ObjectLocalPtr<dom::Event>;

    void SetUp();
    void RegisterResultHandler();
    void InitSoftKeyboard();
    bool CheckInput();
    void SubmitChange();
    // Shows the message in the error box, focusing the input the selector names unless it is empty.
    void ShowError(const std::wstring& message, const wchar_t* focus = nullptr);
    void OnChangeResult(int status, const std::string& text);
    void WipePasswords();

    void OnKeyboardIconClick(const EventHandle& event);
    void OnKeyboardPress(const EventHandle& event);
    void OnOutsideClick(const EventHandle& event);
    void OnShowPasswordClick(const EventHandle& event);
    void OnEnterKey(const EventHandle& event);

    Query errorBox_;
    std::wstring account_;
    std::wstring oldPassword_;
    std::wstring newPassword_;
    std::wstring confirmPassword_;
};

}  // namespace norvane::tessel::test
