// Writes the seed corpus of the update-ftp fuzz target into the folder given: the replies an FTP
// server gives the client, good and bad.

#include <fstream>
#include <iostream>
#include <string>
#include <utility>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <seed folder>\n";
        return 2;
    }
    const std::pair<const char*, std::string> seeds[] = {
        {"greeting", "220 ready\r\n"},
        {"size", "213 512\r\n"},
        {"size-huge", "213 99999999999999999999\r\n"},
        {"no-file", "550 No such file\r\n"},
        {"passive", "227 Entering Passive Mode (192,0,2,5,1,2)\r\n"},
        {"passive-short", "227 Entering Passive Mode (127,0,0,1,4)\r\n"},
        {"passive-empty-field", "227 (127,,0,1,4,5)\r\n"},
        {"passive-unclosed", "227 Entering Passive Mode (10,0,0,1,255,255\r\n"},
        {"multi-line", "150-Opening\r\n150 data connection\r\n226 done\r\n"},
    };
    for (const auto& [name, reply] : seeds) {
        std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary) << reply;
    }
    std::cout << std::size(seeds) << " seeds in " << argv[1] << '\n';
    return 0;
}
