#pragma once

#include "tesselcore/runtime/Logger.h"

#include <memory>
#include <string>

namespace norvane::tessel {

class ObjectFactory;

// The host's handle on the started library: where resources come from, which factories make custom
// elements and page scripts, and where log lines go. It keeps no state of its own; only
// StartupLibrary makes one.
class Application {
public:
    // Empty before StartupLibrary and after ShutdownLibrary.
    static std::shared_ptr<Application> GetInstance();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    // The operations that fill the loader throw StatusError once the library is shut down.
    // One whole zip archive; its entries are unpacked at once.
    void AddResourcePackage(const std::shared_ptr<std::string>& bytes);
    // Registering the same factory again keeps one entry.
    void RegisterObjectFactory(std::shared_ptr<ObjectFactory> factory);
    // The folder whose Resources the loader reads after the Resources beside the program.
    void SetBaseUrl(const std::wstring& folder);
    void SetLoggerTarget(Logger::Target target);
    // The threshold below which lines are dropped.
    void SetLoggerSeverity(Logger::Severity severity);
    // Does nothing: global style sheets belong to each window.
    void SetGlobalStyleSheet(const std::wstring& name, const std::wstring& url);

protected:
    Application();

private:
    friend void StartupLibrary();
};

// Creates the resource loader unless one exists (keeping its packages, factories and base folder),
// then a new logger and a new application, each replacing the one before. The first call also sets
// the character type locale to UTF-8; the numeric locale stays as it is.
void StartupLibrary();
// Releases the application, then the logger, then the resource loader.
void ShutdownLibrary();
// The same as Application::GetInstance.
std::shared_ptr<Application> GetApplication();

}  // namespace norvane::tessel
