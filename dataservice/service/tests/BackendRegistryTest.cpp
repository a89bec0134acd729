/*
 * Checks how the data service obtains backends from registered factories. A Get call keeps the
 * first non-empty answer and returns it whatever uri comes later, while a Create call asks the
 * factories again. Counting factories record how often they were asked, and refusals are found as
 * trace lines under the creating function's name. The last test replaces the shared instance, so
 * it also moves the fixture's pointer to the new one.
 */
#include "DataServiceTestSupport.h"
#include "FakeBackends.h"

#include <stdexcept>

namespace norvane::tessel::dataservice::test {

namespace {

// Each test appends the method name to get the function under which a refusal is traced.
const std::wstring kFunctions = L"norvane::tessel::dataservice::DataService::";

// Asked for by a static initialiser of the program, before main runs.
const std::shared_ptr<DataService> earlyInstance = GetDataService();

// The order in which globals of different source files are built is not fixed, so the instance
// cannot count on any of them; the set and get show that it is usable and not merely non-null.
TEST(LibraryLoadTest, TheInstanceExistsForStaticInitialisers)
{
    ASSERT_NE(earlyInstance, nullptr);
    earlyInstance->SetSessionStorageItem(L"k", L"v");
    EXPECT_EQ(earlyInstance->GetSessionStorageItem(L"k"), L"v");
}

// Serves update backends only. The flag can be flipped between calls, so one registered object
// plays both the failing and the working factory.
class ThrowingFactory : public BackendFactory {
public:
    std::shared_ptr<UpdateBackend> CreateUpdateBackend(const std::wstring&, const std::wstring&) override
    {
        if (fail) {
            throw std::runtime_error("factory failed");
        }
        return std::make_shared<FakeUpdateBackend>();
    }
    bool fail = true;
};

using BackendRegistryTest = DataServiceTest;

TEST_F(BackendRegistryTest, CachesTheFirstBackendAndAsksTheFactoryOnce)
{
    const auto factory = std::make_shared<CountingFactory>();
    service_->RegisterBackendFactory(factory);
    // Neither a repeated registration nor a null one may disturb the lookups that follow.
    service_->RegisterBackendFactory(factory);
    service_->RegisterBackendFactory(nullptr);
    const std::shared_ptr<MarketBackend> first = service_->GetMarketBackend(L"backend.market.dorn", L"");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetUri(), L"backend.market.dorn");
    // Uri and name both differ from the first call, yet the cached backend comes back: once
    // filled, the cache is not keyed by either.
    EXPECT_EQ(service_->GetMarketBackend(L"something.else", L"other name"), first);
    EXPECT_EQ(factory->marketCalls, 1);

    // The create operation itself does not cache.
    const std::shared_ptr<MarketBackend> created = service_->CreateMarketBackend(L"backend.market.dorn", L"named");
    EXPECT_NE(created, first);
    EXPECT_EQ(factory->lastName, L"named");
    EXPECT_EQ(factory->marketCalls, 2);
}

TEST_F(BackendRegistryTest, TracesEachKindThatNoFactoryServes)
{
    const auto factory = std::make_shared<CountingFactory>();
    service_->RegisterBackendFactory(factory);
    // A changed letter case, a trailing blank and the uri of another kind each get no backend.
    EXPECT_EQ(service_->GetLoginBackend(L"Backend.Login.Dorn", L""), nullptr);
    EXPECT_EQ(service_->GetLoginBackend(L"backend.login.dorn ", L""), nullptr);
    EXPECT_EQ(service_->GetMarketBackend(L"backend.login.dorn", L""), nullptr);
    EXPECT_EQ(service_->GetUpdateBackend(L"backend.update.qx", L""), nullptr);
    EXPECT_EQ(CountLines(kFunctions + L"CreateLoginBackend", L"Cannot create backend, dornlogin backend uri: Backend.Login.Dorn"), 1);
    EXPECT_EQ(CountLines(kFunctions + L"CreateLoginBackend", L"Cannot create backend, dornlogin backend uri: backend.login.dorn "), 1);
    EXPECT_EQ(CountLines(kFunctions + L"CreateMarketBackend", L"Cannot create backend, market backend uri: backend.login.dorn"), 1);
    EXPECT_EQ(CountLines(kFunctions + L"CreateUpdateBackend", L"Cannot create backend, market backend uri: backend.update.qx"), 1);
    EXPECT_TRUE(Lines()[0].find(L"> <trace> <") != std::wstring::npos) << Lines()[0];

    // An empty answer is not remembered: the next call asks again and caches.
    const std::shared_ptr<LoginBackend> login = service_->GetLoginBackend(L"backend.login.dorn", L"");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(service_->GetLoginBackend(L"", L""), login);
    // Two refused lookups and the one that succeeded make three; the call with the empty uri was
    // answered from the cache.
    EXPECT_EQ(factory->loginCalls, 3);
}

TEST_F(BackendRegistryTest, TheFactoryAtTheLowerAddressIsAskedFirst)
{
    const auto one = std::make_shared<CountingFactory>();
    const auto two = std::make_shared<CountingFactory>();
    service_->RegisterBackendFactory(one);
    service_->RegisterBackendFactory(two);
    // Addresses differ from run to run, so the test first works out which factory is lower.
    // std::less gives a total order even for pointers to unrelated objects, where the built-in
    // comparison does not promise one.
    const bool oneIsLower = std::less<BackendFactory*>()(one.get(), two.get());
    const std::shared_ptr<CountingFactory> lower = oneIsLower ? one : two;
    const std::shared_ptr<CountingFactory> higher = oneIsLower ? two : one;
    ASSERT_NE(service_->GetMarketBackend(L"backend.market.dorn", L""), nullptr);
    EXPECT_EQ(lower->marketCalls, 1);
    EXPECT_EQ(higher->marketCalls, 0);
    EXPECT_EQ(service_->CreateMarketBackend(L"unknown", L""), nullptr);
    // The lower factory has no backend for the unknown uri, so the search goes on to the higher
    // one: the counts move from 1 to 2 and from 0 to 1.
    EXPECT_EQ(lower->marketCalls, 2);
    EXPECT_EQ(higher->marketCalls, 1);
}

TEST_F(BackendRegistryTest, AThrowingFactoryPassesItsExceptionAndLeavesTheCacheEmpty)
{
    const auto factory = std::make_shared<ThrowingFactory>();
    service_->RegisterBackendFactory(factory);
    EXPECT_THROW(service_->GetUpdateBackend(L"backend.update.qx", L""), std::runtime_error);
    factory->fail = false;
    const std::shared_ptr<UpdateBackend> update = service_->GetUpdateBackend(L"backend.update.qx", L"");
    ASSERT_NE(update, nullptr);
    // A call that reached the factory now would throw, so getting the same pointer shows that the
    // cache answered.
    factory->fail = true;
    EXPECT_EQ(service_->GetUpdateBackend(L"backend.update.qx", L""), update);
}

TEST_F(BackendRegistryTest, ShutdownReleasesTheInstanceAndTheNextIsFresh)
{
    service_->RegisterBackendFactory(std::make_shared<CountingFactory>());
    ASSERT_NE(service_->GetMarketBackend(L"backend.market.dorn", L""), nullptr);
    service_->SetLocalStorageItem(L"k", L"v");
    int broadcasts = 0;
    service_->SetBroadcastEventHandler(L"g", [&](const std::wstring&, const std::wstring&) { ++broadcasts; });

    // This second reference keeps the old instance alive past the shutdown. It can still be
    // questioned, and its address cannot be reused by the new instance, which the inequality check
    // below relies on.
    const std::shared_ptr<DataService> held = service_;
    ShutdownLibrary();
    ShutdownLibrary();
    // The holder of a copy keeps the closed instance: storage answers, handlers are gone.
    EXPECT_EQ(held->GetLocalStorageItem(L"k"), L"v");
    held->BroadcastMessage(L"/name", L"message");
    EXPECT_EQ(broadcasts, 0);

    service_ = DataService::GetInstance();
    EXPECT_NE(service_, held);
    EXPECT_EQ(GetDataService(), service_);
    EXPECT_EQ(service_->GetLocalStorageItem(L"k"), L"");
    // Factories are held per instance: none is registered with the new one, so a uri that was
    // served before gets nothing.
    EXPECT_EQ(service_->GetMarketBackend(L"backend.market.dorn", L""), nullptr);
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
