#pragma once

#include "tesselcore/runtime/ResourceLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder as a base folder for the resource loader.
    std::wstring BaseUrl() const;

private:
    std::filesystem::path path_;
};

// A folder of its own under the Resources folder beside the test program, removed at the end.
class ProgramResourceFolder {
public:
    ProgramResourceFolder();
    ~ProgramResourceFolder();
    ProgramResourceFolder(const ProgramResourceFolder&) = delete;
    ProgramResourceFolder& operator=(const ProgramResourceFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The resource path of the folder, "/" + its name.
    const std::wstring& ResourcePath() const { return resourcePath_; }

private:
    std::filesystem::path path_;
    std::wstring resourcePath_;
};

void WriteFile(const std::filesystem::path& file, const std::string& bytes);
// The file's bytes; empty when it does not exist.
std::string ReadFile(const std::filesystem::path& file);
// Polls until the condition holds or the time is up; returns the condition's last answer.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Builds zip archives byte by byte, so that a test can hold two entries of one name, which writers refuse.
class ZipBuilder {
public:
    enum class Method { Stored, Deflated };

    ZipBuilder& Add(const std::string& name, const std::string& data, Method method = Method::Stored);
    // An entry whose recorded CRC does not match its data.
    ZipBuilder& AddCorrupt(const std::string& name, const std::string& data);
    std::shared_ptr<std::string> Build() const;

private:
    struct Entry {
        std::string name;
        std::string data;
        std::string stored;
        std::uint16_t method;
        std::uint32_t crc;
    };
    std::vector<Entry> entries_;
};

// Every test of the loader and the logger runs with a fresh library loader whose base folder is a
// temporary folder.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path BaseResources() const { return base_.Path() / "Resources"; }

    TempFolder base_;
    std::shared_ptr<ResourceLoader> loader_;
};

}  // namespace norvane::tessel::test
