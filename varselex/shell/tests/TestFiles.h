#pragma once

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace shell::test {

// The whole file, "" when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The program's log file of today in a program folder.
inline std::filesystem::path TodaysLog(const std::filesystem::path& folder)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    return folder / "Resources" / "log" / (std::string("default_") + date);
}

}  // namespace shell::test
