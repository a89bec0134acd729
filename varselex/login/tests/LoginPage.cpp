/*
 * Stands up the login page in a page harness and gives tests short calls to read and drive its
 * form. The constructor changes process-wide state (the data service's factories, the protection
 * key path, the online variable and the bond host) before a page loads, and the destructor closes
 * the page first and then puts the last three back. Readers go through OnForm, which runs a
 * callback on the window thread and copies the result into a local of the calling test. Input goes
 * through the harness as clicks and typed characters.
 */
#include "varselex/login/tests/LoginPage.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "loginbridge/backend/DornLoginBackendFactory.h"
#include "platform/win32/Protect.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bonds/BondTable.h"
#include "varselex/login/KeyBoard.h"
#include "varselex/login/LoginElement.h"
#include "varselex/login/LoginRouteTable.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace norvane::tessel::test {

namespace {

constexpr const char* kInternet = "VARSELEX_INTERNET";

// A loopback port that nothing listens on: bound by the system, then let go.
int ClosedPort()
{
    // The port in the address stays zero, so bind picks a free one and getsockname reads back
    // which. The socket never listens, and a connection to the port is refused once it is closed.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

// Serves the fake market backend alone, beside the program's login bridge.
class FakeMarketFactory : public dataservice::BackendFactory {
public:
    explicit FakeMarketFactory(std::shared_ptr<FakeMarketBackend> market) : market_(std::move(market)) {}

    std::shared_ptr<dataservice::MarketBackend> CreateMarketBackend(const std::wstring& uri, const std::wstring&) override
    {
        // Any URI but the fake market's gets null, so this factory offers nothing else.
        return uri == market_->GetUri() ? market_ : nullptr;
    }

private:
    std::shared_ptr<FakeMarketBackend> market_;
};

}  // namespace

LoginPage::LoginPage(bool pixels, Backend login) : harness(PageHarness::Settings{682, 452, pixels})
{
    // The shutdown comes first, so that the service fetched next has just these two factories
    // registered on it here: the bridge for the login and the fake for the market.
    if (login == Backend::Real) {
        dataservice::ShutdownLibrary();
        dataservice::GetDataService()->RegisterBackendFactory(std::make_shared<dornlogin::DornLoginBackendFactory>());
        dataservice::GetDataService()->RegisterBackendFactory(std::make_shared<FakeMarketFactory>(backends.market));
    }
    win32::SetProtectKeyPath(KeyFile().string());
    // The value is copied before SetOnline overwrites the variable, since setenv may invalidate
    // the pointer from getenv. An empty optional means the variable was not set, which the
    // destructor keeps apart from set but empty.
    if (const char* internet = std::getenv(kInternet)) {
        previousInternet_ = internet;
    }
    SetOnline(true);
    previousBondHost_ = BondTable::GetServiceHost();
    BondTable::SetServiceHost("127.0.0.1:" + std::to_string(ClosedPort()));
    factory->AddElement(L"login-element", &LoginElement::CreateInstance);
    factory->AddElement(L"key-board", &KeyBoard::CreateInstance);
    factory->AddElement(L"login-route-table", &LoginRouteTable::CreateInstance);
    // The elements are in the factory before the harness gets it, and no page is loaded until
    // Load.
    harness.RegisterObjectFactory(factory);
}

LoginPage::~LoginPage()
{
    // The form leaves while its program folder is still there: it removes its picture file and
    // flushes the local storage into that folder.
    harness.harness().Close();
    BondTable::SetServiceHost(previousBondHost_);
    win32::SetProtectKeyPath(std::string());
    if (previousInternet_) {
        setenv(kInternet, previousInternet_->c_str(), 1);
    } else {
        unsetenv(kInternet);
    }
}

bool LoginPage::Load()
{
    return harness.Load(L"/client/login.html");
}

bool LoginPage::Reopen()
{
    // The form is removed on the window thread, and the harness runs until idle before the data
    // service is shut down, so the flush still finds its service.
    harness.OnShown(L"login-element", [](Query form) { form.Remove(); });
    harness.RunUntilIdle();
    dataservice::ShutdownLibrary();
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    // This registers the fakes even on a page made with the real login backend.
    service->RegisterBackendFactory(backends.factory);
    {
        // The guard lives for Init alone and is gone before the page loads again.
        const FileEncrypter guard("local-storage");
        service->Init();
    }
    // The window keeps what the pointer was over in the page that went: a press where the pointer
    // stands would go there, so the pointer comes in afresh.
    harness.MouseMove(0, 0);
    return Load();
}

void LoginPage::SetOnline(bool online)
{
    setenv(kInternet, online ? "1" : "0", 1);
}

void LoginPage::OnForm(const std::function<void(Query form)>& fn)
{
    // A failed assertion leaves only this lambda, so fn is skipped and a reader returns its
    // starting value: an empty string, false or -1. Everything is captured by reference, so the
    // callback has to be done when OnShown returns.
    harness.OnShown(L"login-element", [&fn](Query form) {
        ASSERT_EQ(form.GetLength(), 1);
        form.SetShadowRootMode(true);
        fn(form);
    });
}

std::wstring LoginPage::Val(const std::wstring& selector)
{
    std::wstring value;
    OnForm([&](Query form) { value = form.Find(selector).Val(); });
    return value;
}

std::wstring LoginPage::Text(const std::wstring& selector)
{
    std::wstring text;
    OnForm([&](Query form) { text = form.Find(selector).Text(); });
    return text;
}

std::wstring LoginPage::Attr(const std::wstring& selector, const std::wstring& name)
{
    std::wstring value;
    OnForm([&](Query form) { value = form.Find(selector).Attr(name); });
    return value;
}

bool LoginPage::HasClass(const std::wstring& selector, const std::wstring& name)
{
    bool has = false;
    OnForm([&](Query form) { has = form.Find(selector).HasClass(name); });
    return has;
}

bool LoginPage::IsFocus(const std::wstring& selector)
{
    bool focus = false;
    OnForm([&](Query form) { focus = form.Find(selector).IsFocus(); });
    return focus;
}

float LoginPage::FillWidth()
{
    // Stays -1 when the form is not reached, which tells that apart from an empty bar of width 0.
    float width = -1;
    OnForm([&](Query form) {
        width = form.Find(L".progress-value-be").Css(cssom::CssPropertyName::Width).GetCssLength().value;
    });
    return width;
}

std::wstring LoginPage::Uuid(const std::wstring& selector)
{
    std::wstring uuid;
    OnForm([&](Query form) { uuid = form.Find(selector).Uuid(); });
    return uuid;
}

void LoginPage::TypeInto(const std::wstring& selector, const std::wstring& text)
{
    // The click comes first so that the field takes the keys. Nothing is cleared here, so a second
    // call types on into a field that already holds text.
    harness.Click(selector);
    for (const wchar_t character : text) {
        harness.Type(std::wstring(1, character));
    }
}

void LoginPage::Login(const std::wstring& account, const std::wstring& password, const std::wstring& code)
{
    TypeInto(L".login-account-content-center-input", account);
    TypeInto(L".login-password-content-center-input", password);
    TypeInto(L".login-captcha-frame-left-input", code);
    harness.Click(L".login-button");
}

int LoginPage::CloseCalls() const
{
    int count = 0;
    for (const NativeCallRecorder::Call& call : harness.nativeCalls().Calls()) {
        // The conditional takes the whole && expression: a call counts when its name is empty and
        // its parameter is "close".
        count += call.name.empty() && call.param == L"close" ? 1 : 0;
    }
    return count;
}

}  // namespace norvane::tessel::test
