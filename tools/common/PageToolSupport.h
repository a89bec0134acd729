#pragma once

// What the page tools share: the library started over the resource folder they are given, and jobs run
// on a framework window's thread.

#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Window.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <system_error>

namespace norvane::tools {

// How long a tool waits for its window to answer.
inline constexpr auto kWindowWaitLimit = std::chrono::seconds(10);

// A temporary folder for the resource loader's base folder, whose "Resources" shows what a resource
// folder holds through a link for each of its entries, so that what the library writes there (its font
// cache) stays in the temporary folder; removed with the links, never with what they link to.
class ResourceBaseFolder {
public:
    ResourceBaseFolder(const std::filesystem::path& resources, const std::string& tool)
    {
        using tessel::Utility;
        namespace fs = std::filesystem;
        path_ = fs::temp_directory_path() / (tool + "-" + Utility::ConvertString(Utility::GetUuid()));
        fs::create_directories(path_ / "Resources");
        for (const fs::directory_entry& entry : fs::directory_iterator(resources)) {
            // The cache is the library's own.
            if (entry.path().filename() != "cache") {
                fs::create_symlink(fs::absolute(entry.path()), path_ / "Resources" / entry.path().filename());
            }
        }
    }
    ~ResourceBaseFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ResourceBaseFolder(const ResourceBaseFolder&) = delete;
    ResourceBaseFolder& operator=(const ResourceBaseFolder&) = delete;

    std::wstring Url() const { return tessel::Utility::ConvertString(path_.string()); }

private:
    std::filesystem::path path_;
};

// Checks that the resource folder is one, starts the library with its log lines on standard error and
// the folder as its resources, runs the tool's work and shuts the library down. The work's exit code;
// 1, with the reason on standard error after the tool's name, when the folder is none or the work throws.
inline int RunPageTool(const char* tool, const std::filesystem::path& resources, const std::function<int()>& work)
{
    if (!std::filesystem::is_directory(resources)) {
        std::fprintf(stderr, "%s: '%s' is not a folder\n", tool, resources.string().c_str());
        return 1;
    }
    tessel::StartupLibrary();
    tessel::GetApplication()->SetLoggerTarget(tessel::Logger::Target::Debugger);
    int code = 1;
    try {
        const ResourceBaseFolder base(resources, tool);
        tessel::ResourceLoader::GetInstance()->SetBaseUrl(base.Url());
        code = work();
    } catch (const tessel::Exception& failure) {
        std::fprintf(stderr, "%s: %s\n", tool, tessel::Utility::ConvertString(failure.GetMessageAsString()).c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", tool, failure.what());
    }
    tessel::ShutdownLibrary();
    return code;
}

// Runs job on the window thread after what is queued before it, and waits for it; false when it did
// not run in time.
inline bool RunOnWindow(tessel::Window& window, std::function<void()> job)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    window.PostTask(std::wstring(), [done, job = std::move(job)] {
        job();
        done->set_value();
    }, true);
    return ran.wait_for(kWindowWaitLimit) == std::future_status::ready;
}

}  // namespace norvane::tools
