#pragma once

#include "tesselcore/testsupport/TestSupport.h"

#include "dataservice/service/DataService.h"
#include "platform/win32/Debug.h"
#include "tesselcore/runtime/Logger.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace norvane::tessel::dataservice::test {

using tessel::test::ReadFile;
using tessel::test::TempFolder;
using tessel::test::WaitFor;
using tessel::test::WriteFile;

// Every test gets a fresh resource loader on a temporary base folder, a logger at trace level whose
// lines it reads, and a fresh data service.
class DataServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The file of a resource path under the base folder.
    std::filesystem::path ResourceFile(const std::string& name) const { return base_.Path() / "Resources" / name; }
    std::filesystem::path StorageFile() const { return ResourceFile("local-storage"); }
    std::filesystem::path StorageTemporary() const { return ResourceFile("local-storage.tmp"); }

    // The log lines written so far.
    std::vector<std::wstring> Lines() const;
    // How many lines the function wrote with exactly this message.
    int CountLines(const std::wstring& function, const std::wstring& message) const;
    // How many lines end with this message, whatever wrote them.
    int CountMessages(const std::wstring& message) const;

    TempFolder base_;
    std::shared_ptr<DataService> service_;

private:
    mutable std::mutex linesLock_;
    std::vector<std::wstring> lines_;
    win32::DebugOutputSink previousSink_;
};

// The bytes of a little-endian int32.
std::string LittleEndian32(std::int32_t value);
// A length field and the UTF-16LE units of an ASCII text.
std::string Field(const std::string& ascii);

}  // namespace norvane::tessel::dataservice::test
