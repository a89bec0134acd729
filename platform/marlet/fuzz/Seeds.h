#pragma once
// What the seed writers of the feed's fuzz targets share: the folder their one argument names,
// and the frames of wire messages.

#include "marlet/wire/Frame.h"

#include <google/protobuf/message_lite.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <string>

namespace marlet::fuzz {

inline std::string frames(std::initializer_list<const google::protobuf::MessageLite*> messages) {
    std::string bytes;
    for (const google::protobuf::MessageLite* message : messages) {
        wire::appendFrame(bytes, *message);
    }
    return bytes;
}

// The main function of a seed writer: write receives a function that saves one seed.
inline int writeSeeds(int argc, char** argv,
                      const std::function<void(const std::function<void(const std::string&, const std::string&)>&)>& write) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <seed folder>\n";
        return 2;
    }
    int saved = 0;
    write([&](const std::string& name, const std::string& bytes) {
        std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary) << bytes;
        ++saved;
    });
    std::cout << saved << " seeds in " << argv[1] << '\n';
    return 0;
}

}  // namespace marlet::fuzz
