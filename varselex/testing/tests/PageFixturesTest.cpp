/*
 * Exercises the fixtures that page tests stand on: a temporary program folder, a factory that
 * makes objects by name, and fake backends that call from threads of their own. The folder test
 * compares the process's state before, during and after the folder's life. The factory and backend
 * tests load a fragment into a PageHarness, act on its element through OnShown, and read the
 * results afterwards. In the last test a fired record goes from the fake to a wrapped handler,
 * which runs on the window thread and writes to the test's vectors.
 */
#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/WindowThreadContext.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "varselex/testing/FakeBackends.h"
#include "varselex/testing/TempProgramFolder.h"
#include "varselex/testing/TestObjectFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using dataservice::QXSnapShot;
using dataservice::UI_Key;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Context = WindowThreadContext<JournalCustomElement>;

TEST(TempProgramFolderTest, IsTheProgramsFolderWhileItLivesAndPutsEverythingBack)
{
    // The folder changes the working directory of the whole process, so the old one is noted to
    // compare at the end.
    const fs::path before = fs::current_path();
    // Starting without a loader makes the null expected at the end the state that was there before
    // the folder.
    ResourceLoader::ReleaseInstance();
    fs::path folder;
    {
        const TempProgramFolder program;
        // The path is copied out because the object is gone when the test checks that the
        // directory was removed.
        folder = program.Path();
        EXPECT_EQ(fs::current_path(), program.Path());
        EXPECT_EQ(ResourceLoader::GetInstance()->GetBaseUrl(), Utility::ConvertString(program.Path().string()) + L"/");
        for (const fs::path& file : TempProgramFolder::ShippedFiles()) {
            EXPECT_EQ(ReadFile(program.Resources() / file), ReadFile(TempProgramFolder::BuiltResources() / file)) << file;
        }
        EXPECT_TRUE(fs::is_empty(program.File("/cache")));
        EXPECT_TRUE(fs::is_empty(program.File("/log")));
        // The files kept encrypted at rest are the folder's own.
        const FileEncrypter guard("");
        EXPECT_TRUE(fs::exists(program.File("/config/config.json")));
        EXPECT_FALSE(fs::exists(TempProgramFolder::BuiltResources() / "config" / "config.json"));
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(ResourceLoader::GetInstance(), nullptr);
}

TEST(TestObjectFactoryTest, MakesWhatItIsGivenByExactNameAndNothingElse)
{
    PageHarness harness;
    const auto factory = std::make_shared<TestObjectFactory>();
    factory->AddElement(L"x-board", [&harness](const std::wstring& tag) -> ObjectLocalPtr<dom::HtmlCustomElement> {
        return Make<JournalCustomElement>(tag, harness.harness().journal);
    });
    factory->AddScript(L"page/test", [&harness] { return Make<TestScript>("page", harness.harness().journal); });
    // The factory has to be registered before the fragment is loaded, since loading is what asks
    // it for the element and the script.
    harness.RegisterObjectFactory(factory);
    ASSERT_TRUE(harness.LoadFragment("<x-board></x-board>", "<script type=\"application/exe\" src=\"page/test\"></script>"));
    harness.OnShown(L"x-board", [](Query boards) { EXPECT_EQ(boards.GetLength(), 1); });
    // The line starts with "page", the name given to TestScript above, so it shows that the script
    // made by the factory was run.
    EXPECT_THAT(harness.harness().journal->Lines(), ::testing::Contains("page load"));
    EXPECT_THAT(factory->Asked(), ElementsAre(L"x-board", L"page/test"));
    // Names must match exactly: a capital letter or an added ".html" finds nothing. Failed lookups
    // are recorded too, which takes Asked from two names to four.
    EXPECT_FALSE(factory->CreateCustomElement(L"x-Board"));
    EXPECT_FALSE(factory->CreateScript(L"page/test.html"));
    EXPECT_THAT(factory->Asked(), ElementsAre(L"x-board", L"page/test", L"x-Board", L"page/test.html"));
}

// Page code wraps the handlers it registers with the backends in WindowThreadContext: called from the
// fakes' threads, they run on the page's window thread, in the order of the calls.
TEST(PageFixturesTest, HandlersCalledOnTheFakesThreadsRunOnTheWindowThreadInOrder)
{
    // Declared before the harness and so destroyed after it: the page goes first, then the
    // backends that hold its handlers.
    FakeBackends backends;
    PageHarness harness;
    const auto factory = std::make_shared<TestObjectFactory>();
    factory->AddElement(L"x-board", [&harness](const std::wstring& tag) -> ObjectLocalPtr<dom::HtmlCustomElement> {
        return Make<JournalCustomElement>(tag, harness.harness().journal);
    });
    harness.RegisterObjectFactory(factory);
    ASSERT_TRUE(harness.LoadFragment("<x-board></x-board>"));
    backends.market->FireConnect(2);

    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;
    std::thread::id windowThread;
    std::wstring uuid;
    harness.OnShown(L"x-board", [&](Query board) {
        auto* element = dynamic_cast<JournalCustomElement*>(board.Get(0).Get());
        ASSERT_NE(element, nullptr);
        // Taken inside the OnShown callback, which runs on the window thread, to compare with the
        // threads the handlers note later.
        windowThread = std::this_thread::get_id();
        uuid = element->GetUuid();
        const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
        const std::shared_ptr<dataservice::MarketBackend> market = service->GetMarketBackend(L"backend.market.dorn", L"");
        // The same pair of uuid and number must be passed to Fire below to reach this handler; the
        // log writes it as the uuid followed by "/1".
        const UI_Key key{uuid, 1};
        // The handlers run after this callback has returned, so by reference they may use the
        // test's own locals, such as seen and threads, but not key, market or service, which are
        // gone by then.
        market->SetQXSnapShotEventHandler(
            key, Context::Wrap<void(UI_Key, std::shared_ptr<QXSnapShot>&)>(
                     element, [&](UI_Key, std::shared_ptr<QXSnapShot>& record) {
                         seen.push_back("snapshot " + Utility::ConvertString(Utility::RoundString(record->data.lastPrice, 2)));
                         threads.push_back(std::this_thread::get_id());
                     }));
        market->SubscribeTickData(key, 1, "SH", "600000");
        service->GetLoginBackend(L"backend.login.dorn", L"")
            ->SetLoginMsgEventHandler(uuid, Context::Wrap<void(int, std::string)>(element, [&](int status, std::string text) {
                seen.push_back("status " + std::to_string(status) + " " + text);
                threads.push_back(std::this_thread::get_id());
            }));
    });
    for (const double price : {10.5, 10.6}) {
        auto record = std::make_shared<QXSnapShot>();
        record->data.lastPrice = price;
        EXPECT_TRUE(backends.market->Fire({uuid, 1}, record));
    }
    backends.login->FireLoginMsg(12, L"account 登录成功,L2");
    // The wrapped handlers wait for the window thread, so it must run until idle before seen and
    // threads are read.
    harness.RunUntilIdle();

    // Prices are rounded to two decimals, so 10.5 reads "10.50". The login text is fired as wide
    // characters and reaches the handler as GBK bytes, so the expected value is made with that
    // conversion instead of a plain literal.
    EXPECT_THAT(seen, ElementsAre("snapshot 10.50", "snapshot 10.60",
                                  "status 12 " + Utility::ConvertStringWidthEncoding(L"account 登录成功,L2", L"GBK")));
    for (const std::thread::id thread : threads) {
        EXPECT_EQ(thread, windowThread);
    }
    // Without this, the thread check above would also pass if the fake simply called handlers on
    // the window thread.
    EXPECT_NE(windowThread, backends.market->HandlerThreadId());
    const std::string key = Utility::ConvertString(uuid) + "/1";
    EXPECT_THAT(backends.market->Log().TextsOf("SetQXSnapShotEventHandler"), ElementsAre("SetQXSnapShotEventHandler(" + key + ")"));
    EXPECT_THAT(backends.market->Log().TextsOf("SubscribeTickData"), ElementsAre("SubscribeTickData(" + key + ", 1, SH, 600000)"));
    EXPECT_THAT(backends.login->Log().TextsOf("SetLoginMsgEventHandler"),
                ElementsAre("SetLoginMsgEventHandler(" + Utility::ConvertString(uuid) + ")"));

    // Once the element is gone, calls made for it are dropped.
    harness.OnShown(L"x-board", [](Query board) { board.Remove(); });
    // Lets the removal take effect before the next record is fired.
    harness.RunUntilIdle();
    seen.clear();
    // Fire still returns true because the handler stays registered with the fake; it is the
    // wrapper, tied to the element, that drops the call.
    EXPECT_TRUE(backends.market->Fire({uuid, 1}, std::make_shared<QXSnapShot>()));
    harness.RunUntilIdle();
    EXPECT_THAT(seen, IsEmpty());
}

}  // namespace
}  // namespace norvane::tessel::test
