/*
 * Runs the start-up and shut-down inside the test process and checks their order by what each step
 * finds done. The fake backends, the market-server clients, the seams and the window factory write
 * to the fixture's journal, one line per step with the state at that moment. Each page window
 * sends its host a command from a thread of its own, which ends the dialog so that Run can return.
 * SetUp leaves storage, a bond and a log line as a former run would, and the tests look at what
 * became of them. The last test drives the timestamp log alone.
 */
#include "ShellTestSupport.h"
#include "TestFiles.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "dataservice/service/tests/FakeCommClient.h"
#include "platform/mfc/DialogProvider.h"
#include "platform/win32/StringResource.h"
#include "platform/win32/Window.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/Logger.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bonds/BondInformation.h"
#include "varselex/shell/CVarselEXApp.h"
#include "varselex/shell/TimestampLog.h"
#include "varselex/testing/FakeBackends.h"
#include "varselex/testing/TempProgramFolder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace tessel = norvane::tessel;
using tessel::dataservice::DataService;
using tessel::test::BondInformation;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each writes the step it saw into the journal, with what the shut-down has done by then.
class StoppingMarket : public tessel::test::FakeMarketBackend {
public:
    explicit StoppingMarket(std::shared_ptr<tessel::test::Journal> journal) : journal_(std::move(journal)) {}
    void Stop() override
    {
        // Written before the base call, so the line tells the state on entry. SetUp puts one bond
        // in the list: "cleared" therefore means the run emptied it before it stopped the market.
        journal_->Write(std::string("market Stop, bonds ") + (BondInformation::GetInstance()->m_Items.empty() ? "cleared" : "kept"));
        FakeMarketBackend::Stop();
    }

private:
    std::shared_ptr<tessel::test::Journal> journal_;
};

class ClosingLogin : public tessel::test::FakeLoginBackend {
public:
    explicit ClosingLogin(std::shared_ptr<tessel::test::Journal> journal) : journal_(std::move(journal)) {}
    void Close() override
    {
        // The libraries count as up for as long as there is an application object; the same test
        // is used in every step that names them.
        journal_->Write(std::string("login Close, timestamp log ") + (TimestampLog::Instance().IsOpen() ? "open" : "closed") +
                        ", libraries " + (tessel::GetApplication() != nullptr ? "up" : "down"));
        FakeLoginBackend::Close();
    }

private:
    std::shared_ptr<tessel::test::Journal> journal_;
};

// A market-server client that tells when the data service closes it as it shuts down.
class ClosingClient : public tessel::dataservice::test::FakeCommClient {
public:
    ClosingClient(std::vector<tessel::comm::ServerAddress> servers,
                  std::shared_ptr<tessel::test::Journal> journal)
        : FakeCommClient(std::move(servers)), journal_(std::move(journal))
    {
    }
    void Close() override
    {
        // Each client writes its own line, so the single one in the expected order also means that
        // one client was closed, and closed once.
        journal_->Write(std::string("clients closed, timestamp log ") +
                        (TimestampLog::Instance().IsOpen() ? "open" : "closed") + ", libraries " +
                        (tessel::GetApplication() != nullptr ? "up" : "down"));
        FakeCommClient::Close();
    }

private:
    std::shared_ptr<tessel::test::Journal> journal_;
};

// A page window that, once its host hands it the native-call handler, sends the host one window
// command from a thread of its own, as a page's window thread would.
class CommandingWindow : public RecordingWindow {
public:
    CommandingWindow(std::shared_ptr<tessel::test::Journal> journal, std::wstring command, std::function<void()> first)
        : RecordingWindow(std::move(journal)), command_(std::move(command)), first_(std::move(first))
    {
    }
    ~CommandingWindow()
    {
        // The thread reads command_ and first_, so it has to end before they go, and a std::thread
        // destroyed while joinable would terminate the program. It is not joinable if no handler
        // was ever set.
        if (sender_.joinable()) {
            sender_.join();
        }
    }
    void SetNativeCallHandler(NativeCallHandler handler) override
    {
        // The call returns at once and the host can go on setting up while the command comes from
        // the other thread. A window takes one handler only: assigning over a joinable thread
        // terminates the program.
        sender_ = std::thread([this, handler = std::move(handler)] {
            if (first_) {
                first_();
            }
            handler(L"", command_, nullptr);
        });
    }

private:
    std::wstring command_;
    std::function<void()> first_;
    std::thread sender_;
};

// The program run headless in a program folder of its own, with fake backends whose factory the test
// hands in; the login page's command ends the login dialog, the main form's "close" the main one.
class StartupTest : public ShellTest {
protected:
    void SetUp() override
    {
        // Comes first because it installs a window factory of its own, which the one below has to
        // replace.
        ShellTest::SetUp();
        mfc::SetDialogProvider(dialogs_);
        previousMaker_ = tessel::dataservice::detail::SetCommClientMaker([this](const auto& servers) {
            auto client = std::make_shared<ClosingClient>(servers, journal_);
            // Kept here as well, so that the connect counts can still be read after the data
            // service has dropped its clients.
            clients_.push_back(client);
            return client;
        });
        HostWindowBase::SetWindowFactory([this](win32::HWND host) -> std::shared_ptr<Window> {
            const std::wstring kind = win32::GetClassName(host);
            // The backend is compared by pointer: "ready" means that the test's own market_ is
            // registered by the time a host asks for its window.
            journal_->Write("window " + tessel::Utility::ConvertString(kind) + ", market backend " +
                            (DataService::GetInstance()->GetMarketBackend(L"backend.market.dorn", L"") == market_ ? "ready"
                                                                                                                : "missing") +
                            ", " + Connects());
            // What the hosts do with their windows is the host tests' concern: only the steps are kept.
            auto window = std::make_shared<CommandingWindow>(
                std::make_shared<tessel::test::Journal>(), kind == L"MfcLoginWrapper" ? loginCommand_ : L"close", kind == L"MfcLoginWrapper" ? duringLogin_ : nullptr);
            std::lock_guard lock(windowsMutex_);
            // This reference lasts until the fixture ends. Without it a host could drop the last
            // one on the window's own sender thread, and the join in the destructor would wait for
            // itself.
            windows_.push_back(window);
            return window;
        });
        // Storage and a bond from an earlier run.
        {
            // The block ends the guard once the item is flushed, before the data service is shut
            // down.
            const FileEncrypter guard("local-storage");
            DataService::GetInstance()->SetLocalStorageItem(L"Seeded", L"from before");
            DataService::GetInstance()->FlushLocalStorage();
        }
        // Drops the instance that wrote the item, so the run can find "from before" only by
        // loading it from the file.
        tessel::dataservice::ShutdownLibrary();
        norvane::tessel::marketDORN::BondsInfo bond;
        bond.bondCode = L"113001";
        bond.secCode = L"600000";
        BondInformation::GetInstance()->m_Items.push_back(bond);
        // The temporary stream closes at the end of the statement, so the line is on disk before
        // the run opens the log.
        std::ofstream(timestampFile_) << "a line of the last run\n";
    }
    void TearDown() override
    {
        // The maker captures this fixture, so the former one is put back before the fixture goes.
        tessel::dataservice::detail::SetCommClientMaker(previousMaker_);
        mfc::SetDialogProvider(nullptr);
        BondInformation::GetInstance()->Clear();
        ShellTest::TearDown();
    }

    CVarselEXApp::Seams Seams()
    {
        CVarselEXApp::Seams seams;
        seams.folder = folder_.Path();
        // Only notes the step: no crash handler is installed in the test process.
        seams.installCrashHandler = [this] {
            journal_->Write(std::string("crash handler, libraries ") + (tessel::GetApplication() ? "up" : "down"));
        };
        seams.factories = [this]() -> BackendFactories {
            // A market-server client for Connect to start.
            DataService::GetInstance()->SetServerAddress(
                tessel::dataservice::ServerType::Request, {{L"quotes", "127.0.0.1", "7301", "", ""}});
            const auto logger = tessel::Logger::GetInstance();
            // Each part is something the start-up has to have done before it asks for the
            // factories. The connect count is the exception: it must still be 0 here and is 1 at
            // the login window, which places Connect between the two.
            journal_->Write("factories, logger " + std::to_string(static_cast<int>(logger->GetTarget())) + "/" +
                            std::to_string(static_cast<int>(logger->GetSeverity())) + ", storage " +
                            tessel::Utility::ConvertString(DataService::GetInstance()->GetLocalStorageItem(L"Seeded")) +
                            ", plain file " + (fs::exists(folder_.Resources() / "local-storage") ? "left" : "gone") +
                            ", string module " + (win32::GetModuleHandleW(L"rmgzzid_FO") != nullptr ? "loaded" : "none") +
                            ", sdk log " + (SdkLogExists() ? "made" : "none") + ", " + Connects());
            return {std::make_shared<tessel::test::FakeBackendFactory>(market_, login_, nullptr)};
        };
        return seams;
    }

    // How often the market-server clients were asked to connect.
    std::string Connects() const
    {
        // Adds up all clients made since SetUp, so in a test with several runs the number goes on
        // from the earlier ones.
        int connects = 0;
        for (const auto& client : clients_) {
            connects += client->connects;
        }
        return "connects " + std::to_string(connects);
    }

    // The login SDK's log file in the program folder.
    bool SdkLogExists() const
    {
        // The folder has to exist, since directory_iterator throws on a missing one. Only the
        // start of the file name is compared.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_.Resources() / "log")) {
            if (entry.path().filename().string().starts_with("RQStdFile_")) {
                return true;
            }
        }
        return false;
    }

    // Runs the program's start-up and shut-down as its main does.
    int Run(CVarselEXApp::Seams seams)
    {
        // The application lives only inside this call, so its destructor has run as well before a
        // test checks what is left.
        CVarselEXApp application(std::move(seams));
        return mfc::AfxWinMain(application);
    }

    // The order of these members matters: timestampFile_ is built from folder_, which must be
    // declared before it.
    tessel::test::TempProgramFolder folder_;
    const fs::path timestampFile_ = folder_.Resources() / "log" / "timestamp.csv";
    const std::shared_ptr<mfc::ScriptedDialogProvider> dialogs_ = std::make_shared<mfc::ScriptedDialogProvider>();
    const std::shared_ptr<StoppingMarket> market_ = std::make_shared<StoppingMarket>(journal_);
    const std::shared_ptr<ClosingLogin> login_ = std::make_shared<ClosingLogin>(journal_);
    // Read when the login host asks for its window, so a test sets it, like duringLogin_, before
    // Run. With "close" the main dialog follows, with "close-window" it does not.
    std::wstring loginCommand_ = L"close";
    std::vector<std::shared_ptr<tessel::dataservice::test::FakeCommClient>> clients_;
    tessel::dataservice::detail::CommClientMaker previousMaker_;
    std::function<void()> duringLogin_;
};

TEST_F(StartupTest, StartsInOrderRunsBothDialogsAndShutsDownInOrder)
{
    // Runs on the login window's thread ahead of its command, so the dialog is still up while the
    // line is written.
    duringLogin_ = [this] {
        // The head menu opens the log again: its lines still reach the file.
        TimestampLog::Instance().Open(timestampFile_);
        TimestampLog::Instance().WriteLine("选择订阅的证券代码信息不完整 600000");
    };
    const auto before = DataService::GetInstance();
    EXPECT_EQ(Run(Seams()), 0);
    // The shut-down order shows in the states: the bonds go before the market stops, the login
    // closes while the timestamp log is open, the log closes before the clients do, and the
    // libraries go last.
    EXPECT_THAT(Take(), ElementsAre("crash handler, libraries down",
                                    "factories, logger 1/0, storage from before, plain file gone, string module loaded, "
                                    "sdk log made, connects 0",
                                    "window MfcLoginWrapper, market backend ready, connects 1",
                                    "window MfcWindowWrapper, market backend ready, connects 1",
                                    "market Stop, bonds cleared",
                                    "login Close, timestamp log open, libraries up",
                                    "clients closed, timestamp log closed, libraries up"));
    EXPECT_FALSE(TimestampLog::Instance().IsOpen());
    EXPECT_EQ(tessel::GetApplication(), nullptr);
    // Another instance shows that the run shut down the data service it had used.
    EXPECT_NE(DataService::GetInstance(), before);
    // The last run's line is gone, so the start-up emptied the file, while the second Open during
    // the login did not empty it again.
    EXPECT_EQ(ReadAll(timestampFile_), "选择订阅的证券代码信息不完整 600000\n");
    EXPECT_THAT(dialogs_->Texts(), IsEmpty());
}

// Closing the login window skips the main dialog; the shut-down still runs, and the timestamp log
// was emptied.
TEST_F(StartupTest, ALoginThatIsNotOkSkipsTheMainDialog)
{
    loginCommand_ = L"close-window";
    EXPECT_EQ(Run(Seams()), 0);
    // Only the login window appears, and the shut-down steps are the same as after a full run.
    EXPECT_THAT(Take(), ElementsAre(::testing::StartsWith("crash handler"), ::testing::StartsWith("factories"),
                                    "window MfcLoginWrapper, market backend ready, connects 1", "market Stop, bonds cleared",
                                    "login Close, timestamp log open, libraries up", ::testing::StartsWith("clients closed")));
    EXPECT_EQ(ReadAll(timestampFile_), "");
}

TEST_F(StartupTest, TheSingleInstanceCheckDecidesWhetherTheStartUpGoesOn)
{
    // A check that throws prints a line and the start-up goes on as if alone. Running stops it
    // with a message box, NoProcessList without one. The exit code is 0 in all four cases.
    struct Case {
        std::function<InstanceCheck(const std::wstring&)> check;
        std::string output;
        std::vector<std::wstring> messages;
        bool dialogs;
    } const cases[] = {
        {[](const std::wstring&) { return InstanceCheck::Alone; }, "", {}, true},
        {[](const std::wstring&) -> InstanceCheck { throw std::runtime_error("no list"); },
         "program begin run failure!\n", {}, true},
        {[](const std::wstring&) { return InstanceCheck::Running; }, "", {L"同级目录下该程序已经运行！"}, false},
        {[](const std::wstring&) { return InstanceCheck::NoProcessList; }, "", {}, false},
    };
    for (const Case& test : cases) {
        // Tells the cases apart in a failure: Running gives "10" for one message and no dialogs,
        // NoProcessList "00", Alone "01".
        SCOPED_TRACE(test.output + std::to_string(test.messages.size()) + std::to_string(test.dialogs));
        // A new provider for each case, so that the message of one is not counted in the next.
        const auto provider = std::make_shared<mfc::ScriptedDialogProvider>();
        mfc::SetDialogProvider(provider);
        CVarselEXApp::Seams seams = Seams();
        seams.checkSingleInstance = test.check;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Run(seams), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), test.output);
        EXPECT_EQ(provider->Texts(), test.messages);
        // Taking the steps also empties the journal; otherwise the second case would count four
        // windows instead of two.
        const std::vector<std::string> steps = Take();
        EXPECT_EQ(std::count_if(steps.begin(), steps.end(), [](const std::string& step) { return step.starts_with("window"); }),
                  test.dialogs ? 2 : 0);
        // Without the factories registered, the shut-down finds no backend to close.
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "login Close, timestamp log open, libraries up"),
                  test.dialogs ? 1 : 0);
        // Holds for the refused starts too: they also leave no application behind.
        EXPECT_EQ(tessel::GetApplication(), nullptr);
    }
}

// A second Open of the open log changes nothing; one of a closed log empties the file again.
TEST(TimestampLog, OpensOnceAndEmptiesTheFileAtEachFirstOpen)
{
    tessel::test::TempFolder folder;
    const fs::path file = folder.Path() / "timestamp.csv";
    std::ofstream(file) << "old\n";
    // The same instance the start-up uses, so this test has to leave it closed.
    TimestampLog& log = TimestampLog::Instance();
    ASSERT_TRUE(log.Open(file));
    log.WriteLine("one");
    EXPECT_TRUE(log.Open(file));
    log.WriteLine("two");
    // Read while the log is still open: a line has to reach the file when it is written, not only
    // at Close.
    EXPECT_EQ(ReadAll(file), "one\ntwo\n");
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    // A line written while closed is dropped, not kept for the next Open: the file holds only
    // "three" at the end.
    log.WriteLine("lost while closed");
    ASSERT_TRUE(log.Open(file));
    log.WriteLine("three");
    log.Close();
    EXPECT_EQ(ReadAll(file), "three\n");
    // Open does not create a missing folder. It returns false and the log stays closed, so the
    // write after it has no effect.
    EXPECT_FALSE(log.Open(folder.Path() / "missing" / "timestamp.csv"));
    log.WriteLine("nowhere");
    EXPECT_FALSE(log.IsOpen());
}

}  // namespace
}  // namespace shell::test
