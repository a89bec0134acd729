#pragma once

#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "varselex/testing/FakeBackends.h"
#include "varselex/testing/TempProgramFolder.h"
#include "varselex/testing/TestObjectFactory.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace norvane::tessel::test {

// "/client/login.html" in the page harness at the dialog's 682 x 452, with the fake login and market
// backends, a program folder of its own (the current directory meanwhile) and a factory that makes the
// login form and the soft keyboard. The bond list's service is a closed loopback port, and the machine
// counts as online (VARSELEX_INTERNET "1") until a test says otherwise. With the real login backend the
// program's login bridge serves "backend.login.dorn" in place of the fake. The user's protection key
// lies in a folder of the page's own.
class LoginPage {
public:
    enum class Backend { Fake, Real };

    explicit LoginPage(bool pixels = false, Backend login = Backend::Fake);
    ~LoginPage();
    LoginPage(const LoginPage&) = delete;
    LoginPage& operator=(const LoginPage&) = delete;

    // Loads the page; false, failing the test, when it is not shown.
    bool Load();
    // As the program ends and starts again: the page goes (its form flushes the local storage), the
    // data service starts afresh with the fake backends and reads the stored file, and the page is
    // loaded again.
    bool Reopen();
    // Where the user's protection key is.
    std::filesystem::path KeyFile() const { return keyFolder.Path() / "protect.key"; }

    // Runs fn on the window thread with the form: a Query of the login element that reaches its shadow
    // content.
    void OnForm(const std::function<void(Query form)>& fn);
    // Of the first element of the form that the selector finds.
    std::wstring Val(const std::wstring& selector);
    std::wstring Text(const std::wstring& selector);
    std::wstring Attr(const std::wstring& selector, const std::wstring& name);
    bool HasClass(const std::wstring& selector, const std::wstring& name);
    bool IsFocus(const std::wstring& selector);
    // The inline width of the progress bar's fill, in px.
    float FillWidth();
    std::wstring Uuid(const std::wstring& selector);

    // Clicks the element and types the text into it, a character at a time.
    void TypeInto(const std::wstring& selector, const std::wstring& text);
    // Fills the three fields and presses the login button.
    void Login(const std::wstring& account, const std::wstring& password, const std::wstring& code);
    // The native calls of the page so far with the command "close".
    int CloseCalls() const;

    static void SetOnline(bool online);

    TempFolder keyFolder;
    FakeBackends backends;
    LogCapture log;
    PageHarness harness;
    TempProgramFolder program;
    const std::shared_ptr<TestObjectFactory> factory = std::make_shared<TestObjectFactory>();

private:
    std::optional<std::string> previousInternet_;
    std::string previousBondHost_;
};

}  // namespace norvane::tessel::test
