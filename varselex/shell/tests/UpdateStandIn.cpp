// The outside updater "update.exe" as the update flow's tests meet it: it appends to "update-ran.txt" in
// its working folder a line with the number of its arguments, its working folder and the environment's
// UPDATE_STAND_IN_MARK, stays a moment, then appends "ended" and exits with 0. A caller that does not
// wait for it finds the first line without the second.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int argc, char**)
{
    const char* mark = std::getenv("UPDATE_STAND_IN_MARK");
    {
        std::ofstream record("update-ran.txt", std::ios::app);
        record << "arguments=" << argc - 1 << " folder=" << std::filesystem::current_path().string()
               << " mark=" << (mark != nullptr ? mark : "") << "\n";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::ofstream("update-ran.txt", std::ios::app) << "ended\n";
    return 0;
}
