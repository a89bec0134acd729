/*
 * Hands the host's settings on to the resource loader and the logger, and creates and releases
 * both together with the application object. The object itself holds nothing, so a setting lives
 * as long as the loader or logger that received it.
 */
#include "tesselcore/runtime/Application.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ObjectFactory.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/detail/Singletons.h"

#include <clocale>
#include <mutex>

namespace norvane::tessel {

using detail::StartedLoader;

Application::Application() = default;

Application::~Application() = default;

std::shared_ptr<Application> Application::GetInstance()
{
    return detail::ApplicationSlot().Get();
}

void Application::AddResourcePackage(const std::shared_ptr<std::string>& bytes)
{
    StartedLoader()->AddResourcePackage(bytes);
}

void Application::RegisterObjectFactory(std::shared_ptr<ObjectFactory> factory)
{
    StartedLoader()->RegisterObjectFactory(std::move(factory));
}

void Application::SetBaseUrl(const std::wstring& folder)
{
    StartedLoader()->SetBaseUrl(folder);
}

void Application::SetLoggerTarget(Logger::Target target)
{
    Logger::GetInstance()->SetTarget(target);
}

void Application::SetLoggerSeverity(Logger::Severity severity)
{
    Logger::GetInstance()->SetSeverity(severity);
}

void Application::SetGlobalStyleSheet(const std::wstring&, const std::wstring&)
{
}

void StartupLibrary()
{
    // Runs once per process, not once per startup, so a locale the host sets later survives a
    // shutdown and a new start.
    static std::once_flag localeSet;
    std::call_once(localeSet, [] { std::setlocale(LC_CTYPE, "C.UTF-8"); });
    ResourceLoader::CreateInstance();
    Logger::CreateInstance();
    // The application replaced here is released outside the slot's lock.
    detail::ApplicationSlot().Exchange(std::shared_ptr<Application>(new Application));
}

void ShutdownLibrary()
{
    // The slot is emptied first, so GetInstance no longer hands out an application while the
    // logger and the loader it relies on go away.
    detail::ApplicationSlot().Exchange(nullptr);
    Logger::ReleaseInstance();
    ResourceLoader::ReleaseInstance();
}

std::shared_ptr<Application> GetApplication()
{
    return Application::GetInstance();
}

}  // namespace norvane::tessel
