// Fuzz target of the FTP client's reply readers: the bytes as control replies, framed one by one, and
// as one reply through its code, its SIZE answer, and the PASV cut between the parentheses, split and
// read as an address.

#include "skylift/CFTPManager.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0, length = 0; (length = CFTPManager::replyLength(reply.substr(start))) != 0;) {
        start += length;
    }
    CFTPManager::replyCode(reply);
    CFTPManager::sizeFromReply(reply);
    std::vector<std::string> fields;
    CFTPManager::splitText(CFTPManager::passiveFields(reply), fields, ",");
    int port = 0;
    std::string host;
    CFTPManager::parsePassiveAddress(fields, port, host);
    return 0;
}
