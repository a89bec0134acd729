// Writes the seeds of marketbackend-records into the folder given as the one argument: inputs that
// reach each callback with subscribed and unsubscribed keys and every record class.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: marketbackend-records-fuzz-seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int written = 0;
    for (std::uint8_t callback = 0; callback < 5; ++callback) {
        for (std::uint8_t recordClass = 0; recordClass < 9; ++recordClass) {
            for (const std::uint8_t subscribed : {0, 1}) {
                // The provider reads the integral choices from the end of the input, the texts from its start.
                std::vector<std::uint8_t> bytes(96, static_cast<std::uint8_t>(recordClass * 29 + callback * 7));
                bytes.push_back(recordClass);
                bytes.push_back(1);
                bytes.push_back(callback);
                bytes.push_back(static_cast<std::uint8_t>(recordClass % 8));
                bytes.push_back(0);
                bytes.push_back(subscribed);
                std::ofstream(folder / ("seed-" + std::to_string(written++)), std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            }
        }
    }
    return 0;
}
