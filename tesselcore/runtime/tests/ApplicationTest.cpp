/*
 * Checks how start-up and shut-down create, keep, replace and drop the process-wide application,
 * logger and resource loader. The fixture shuts the library down around each test, because these
 * singletons belong to the process and would otherwise carry over. The tests hold shared pointers
 * from one start-up and compare them with what GetInstance gives after a later call. The last test
 * uses such a pointer after shut-down and expects each call that needs the loader to throw.
 */
#include "tesselcore/testsupport/TestSupport.h"

#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ObjectFactory.h"

#include <clocale>
#include <string>

namespace norvane::tessel::test {
namespace {

// Knows no tag and no script: both answers are the base definitions' empty handles.
class EmptyFactory : public ObjectFactory {
public:
    ObjectLocalPtr<dom::HtmlCustomElement> CreateCustomElement(const std::wstring& tag) override
    {
        return ObjectFactory::CreateCustomElement(tag);
    }
    ObjectLocalPtr<Script> CreateScript(const std::wstring& src) override { return ObjectFactory::CreateScript(src); }
};

// Each test starts and ends with the library shut down.
class ApplicationTest : public ::testing::Test {
protected:
    // This also runs before anything was started, so ShutdownLibrary has to accept a library that
    // is already down.
    void SetUp() override { ShutdownLibrary(); }
    void TearDown() override { ShutdownLibrary(); }
};

TEST_F(ApplicationTest, TheSingletonsLiveFromStartUpToShutDown)
{
    EXPECT_EQ(Application::GetInstance(), nullptr);
    EXPECT_EQ(ResourceLoader::GetInstance(), nullptr);

    StartupLibrary();
    const std::shared_ptr<Application> application = Application::GetInstance();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(GetApplication(), application);
    const std::shared_ptr<ResourceLoader> loader = ResourceLoader::GetInstance();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GetCssKeywords().size(), 23u);
    // Start-up makes only the character type locale UTF-8. The numeric one has to stay "C", in
    // which the C library reads and prints a dot as the decimal point.
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C.UTF-8");
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");

    ShutdownLibrary();
    EXPECT_EQ(Application::GetInstance(), nullptr);
    EXPECT_EQ(GetApplication(), nullptr);
    EXPECT_EQ(ResourceLoader::GetInstance(), nullptr);
}

TEST_F(ApplicationTest, StartUpReplacesALoggerMadeBeforeItWithAFreshOne)
{
    // The application of an earlier start-up still reaches the logger, making one when there is none.
    StartupLibrary();
    const std::shared_ptr<Application> earlier = Application::GetInstance();
    ShutdownLibrary();
    earlier->SetLoggerTarget(Logger::Target::Console);
    earlier->SetLoggerSeverity(Logger::Severity::Trace);
    // Holding this pointer keeps the old logger alive, so its address can't be reused and the
    // EXPECT_NE below compares two real objects.
    const std::shared_ptr<Logger> before = Logger::GetInstance();
    EXPECT_EQ(before->GetTarget(), Logger::Target::Console);

    StartupLibrary();
    const std::shared_ptr<Logger> logger = Logger::GetInstance();
    EXPECT_NE(logger, before);
    // Off and Warn differ from the Console and Trace set on the earlier logger, so settings
    // carried over would show here.
    EXPECT_EQ(logger->GetTarget(), Logger::Target::Off);
    EXPECT_EQ(logger->GetSeverity(), Logger::Severity::Warn);

    Application::GetInstance()->SetLoggerTarget(Logger::Target::File);
    Application::GetInstance()->SetLoggerSeverity(Logger::Severity::Trace);
    // `logger` was fetched before the two setters ran. It sees the new values only because the
    // application changes the installed logger in place.
    EXPECT_EQ(logger->GetTarget(), Logger::Target::File);
    EXPECT_EQ(logger->GetSeverity(), Logger::Severity::Trace);
}

TEST_F(ApplicationTest, ASecondStartUpKeepsTheLoaderAndReplacesTheRest)
{
    TempFolder base;
    StartupLibrary();
    const std::shared_ptr<Application> first = Application::GetInstance();
    const std::shared_ptr<Logger> firstLogger = Logger::GetInstance();
    const std::shared_ptr<ResourceLoader> loader = ResourceLoader::GetInstance();
    // The base URL, the factory and the package all end up in the loader, so they are read back
    // below from the loader that survives the second start-up.
    first->SetBaseUrl(base.BaseUrl());
    first->RegisterObjectFactory(std::make_shared<EmptyFactory>());
    first->AddResourcePackage(ZipBuilder().Add("client/a.css", ".a{}").Build());

    StartupLibrary();
    EXPECT_NE(Application::GetInstance(), first);
    EXPECT_NE(Logger::GetInstance(), firstLogger);
    EXPECT_EQ(ResourceLoader::GetInstance(), loader);
    EXPECT_EQ(loader->GetBaseUrl(), base.BaseUrl());
    EXPECT_EQ(loader->GetObjectFactories().size(), 1u);
    EXPECT_EQ(loader->LoadText(L"/client/a.css"), L".a{}");

    // After a shut-down the library starts again from an empty loader.
    ShutdownLibrary();
    StartupLibrary();
    const std::shared_ptr<ResourceLoader> fresh = ResourceLoader::GetInstance();
    EXPECT_NE(fresh, loader);
    EXPECT_EQ(fresh->GetBaseUrl(), L"");
    EXPECT_TRUE(fresh->GetObjectFactories().empty());
    std::string bytes;
    // The old loader is still alive through `loader`, and this is the path that loaded from it
    // above, so false shows that the new loader shares no packages with it.
    EXPECT_FALSE(fresh->FindPackageEntry(L"/client/a.css", bytes));
}

TEST_F(ApplicationTest, AFactoryRegisteredTwiceIsKeptOnce)
{
    StartupLibrary();
    const std::shared_ptr<Application> application = Application::GetInstance();
    const std::shared_ptr<ObjectFactory> factory = std::make_shared<EmptyFactory>();
    application->RegisterObjectFactory(factory);
    application->RegisterObjectFactory(factory);
    // This refers to the loader's own set, so the size check further down sees a later
    // registration without asking again. The singleton keeps the loader alive after the temporary
    // pointer is gone.
    const std::set<std::shared_ptr<ObjectFactory>>& factories = ResourceLoader::GetInstance()->GetObjectFactories();
    EXPECT_EQ(factories, (std::set<std::shared_ptr<ObjectFactory>>{factory}));
    // Factories are told apart by pointer, not by class: a second EmptyFactory counts as another
    // one and the set grows from 1 to 2.
    application->RegisterObjectFactory(std::make_shared<EmptyFactory>());
    EXPECT_EQ(factories.size(), 2u);

    EXPECT_EQ(factory->CreateCustomElement(L"market-quotation-board"), nullptr);
    EXPECT_EQ(factory->CreateScript(L"client/main-form"), nullptr);
}

TEST_F(ApplicationTest, AnApplicationKeptPastShutDownRefusesToFillTheLoader)
{
    StartupLibrary();
    const std::shared_ptr<Application> kept = Application::GetInstance();
    ShutdownLibrary();
    const std::wstring refusal = L"StatusError: The library is not started.";
    // Gives the message of the Exception that the action throws, or a marker text, so that a call
    // that wrongly succeeds fails the comparison with a readable value.
    const auto failureOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const Exception& failure) {
            return failure.GetMessageAsString();
        }
        return std::wstring(L"(nothing thrown)");
    };
    EXPECT_EQ(failureOf([&] { kept->RegisterObjectFactory(std::make_shared<EmptyFactory>()); }), refusal);
    EXPECT_EQ(failureOf([&] { kept->SetBaseUrl(L"/tmp/"); }), refusal);
    EXPECT_EQ(failureOf([&] { kept->AddResourcePackage(ZipBuilder().Add("a.css", "").Build()); }), refusal);
    // The refused calls must not create a loader on demand, unlike the logger setters, which make
    // a logger when none is installed.
    EXPECT_EQ(ResourceLoader::GetInstance(), nullptr);
}

}  // namespace
}  // namespace norvane::tessel::test
