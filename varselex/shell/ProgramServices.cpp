/*
 * Brings the program's services up and down in a fixed order, without any dialog. Start-up settles
 * the folder first, since the SDK log and the string module are found through it, then sets up
 * logging, loads the local storage, and registers the backend factories before connecting.
 * Shut-down stops the backends while the data service still runs, and closes the libraries last.
 */
#include "varselex/shell/ProgramServices.h"

#include "backendthird/FileEncrypter.h"
#include "backendthird/ThirdBackendFactory.h"
#include "dataservice/service/DataService.h"
#include "dornloginmodule/detail/SdkLog.h"
#include "hearthkit/hearthkit.h"
#include "loginbridge/backend/DornLoginBackendFactory.h"
#include "marketbackend/DornMarketBackendFactory.h"
#include "platform/win32/StringResource.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bonds/BondInformation.h"
#include "varselex/shell/ScriptObjectFactory.h"
#include "varselex/shell/TimestampLog.h"

#include <exception>
#include <system_error>

namespace {

namespace fs = std::filesystem;
namespace tessel = norvane::tessel;
using tessel::dataservice::DataService;

// The names under which StopProgramServices looks up the two backends.
constexpr const wchar_t* kLoginBackend = L"backend.login.dorn";
constexpr const wchar_t* kMarketBackend = L"backend.market.dorn";

fs::path ProgramFolder(const ProgramStart& start)
{
    if (!start.folder.empty()) {
        return start.folder;
    }
    // The base address ends in a slash, as RunIn also writes it, so parent_path just drops the
    // slash: "/opt/app/" becomes "/opt/app".
    return fs::path(tessel::Utility::ConvertString(tessel::Utility::GetBaseUrl())).parent_path();
}

// Points the loader, the encrypted files and the current directory at the folder.
void RunIn(const fs::path& folder)
{
    tessel::ResourceLoader::GetInstance()->SetBaseUrl(tessel::Utility::ConvertString(folder.string() + "/"));
    hearthkit::SetHomePath(folder);
    // Throws when the folder cannot be entered, which ends the start-up with an exception and not
    // with false.
    fs::current_path(folder);
}

// The local storage as its encrypted file holds it; a file that cannot be decrypted leaves the storage
// empty and the file untouched.
void LoadLocalStorage(DataService& service)
{
    try {
        // The guard has to live through Init. If Init throws, the guard is destroyed before the
        // handler below writes its log line.
        const FileEncrypter guard("local-storage");
        service.Init();
    } catch (const std::exception& failure) {
        TESSEL_LOG(Error) << L"The local storage cannot be read and starts empty: " << failure.what();
    }
}

}  // namespace

BackendFactories ProgramBackendFactories()
{
    return {
        std::make_shared<tessel::dornlogin::DornLoginBackendFactory>(),
        std::make_shared<tessel::marketDORN::DornMarketBackendFactory>(),
        std::make_shared<tessel::thirdbackend::ThirdBackendFactory>(),
    };
}

bool StartProgramServices(const ProgramStart& start)
{
    tessel::StartupLibrary();
    const fs::path folder = ProgramFolder(start);
    if (!start.folder.empty()) {
        RunIn(folder);
    }
    Dorn_SDK::ConfigureSdkLog(folder.string());
    std::error_code error;
    // The error_code overload does not throw; a missing or unreadable folder counts as no
    // directory, and the string module is skipped.
    if (fs::is_directory(folder / "Resources" / "config", error)) {
        win32::LoadStringModule(L"rmgzzid_FO", (folder / "Resources" / "config").string());
    }
    const std::shared_ptr<tessel::Application> application = tessel::GetApplication();
    application->RegisterObjectFactory(std::make_shared<tessel::test::ScriptObjectFactory>());
    // Target and severity are set before the first log line below, so that line and a storage
    // failure reach the file.
    application->SetLoggerTarget(tessel::Logger::Target::File);
    application->SetLoggerSeverity(tessel::Logger::Severity::Trace);
    TESSEL_LOG(Info) << L"VarselEX starts in '" << folder.string() << L"'.";

    const std::shared_ptr<DataService> service = DataService::GetInstance();
    LoadLocalStorage(*service);
    // Stopping here leaves the earlier steps in place: the library is started and the storage
    // loaded, but no factory is registered and nothing is connected.
    if (start.beforeBackends && !start.beforeBackends()) {
        return false;
    }
    // A start.factories that is set replaces the program's list entirely, even when it returns an
    // empty one.
    for (const auto& factory : start.factories ? start.factories() : ProgramBackendFactories()) {
        service->RegisterBackendFactory(factory);
    }
    service->Connect();
    return true;
}

void StopProgramServices()
{
    tessel::test::BondInformation::GetInstance()->Clear();
    const std::shared_ptr<DataService> service = DataService::GetInstance();
    // Both backends are looked up before either is stopped, and each may be missing. The market
    // backend is stopped before the login backend is closed.
    const auto login = service->GetLoginBackend(kLoginBackend, L"");
    const auto market = service->GetMarketBackend(kMarketBackend, L"");
    if (market) {
        market->Stop();
    }
    if (login) {
        login->Close();
    }
    TimestampLog::Instance().Close();
    tessel::dataservice::ShutdownLibrary();
    tessel::ShutdownLibrary();
}
