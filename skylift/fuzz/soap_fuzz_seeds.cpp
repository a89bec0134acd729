// Writes the seed corpus of the update-soap fuzz target into the folder given: what the simulated
// update service answers to each operation, a Fault, a chunked body and a SOAP 1.2 envelope, each
// after the byte that picks its operation.

#include "Loopback.h"
#include "SoapAnswers.h"

#include "skylift/sim/UpWellPeer.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using skylift::sim::UpWellPeer;

// A request the peer answers like the client's: the operation as the Body's first element.
std::string request(const std::string& operation, const std::string& children) {
    // Content-Length is taken from the finished envelope, so it counts bytes, including the
    // wrapper around the operation.
    const std::string body = UpWellPeer::envelope("<u:" + operation + ">" + children + "</u:" + operation + ">");
    return "POST /Upwell/services/UpWellService HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// Chunk sizes in a chunked HTTP body are written in hexadecimal, so 26 bytes are announced as 1a.
std::string hex(std::size_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%zx", value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <seed folder>\n";
        return 2;
    }
    int saved = 0;
    // The pick goes in front of the answer because the fuzz target takes its first byte as the
    // operation and reads the rest as the HTTP answer.
    const auto save = [&](const std::string& name, std::uint8_t pick, const std::string& answer) {
        std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary) << static_cast<char>(pick) << answer;
        ++saved;
    };

    UpWellPeer peer;
    const std::string package = "the package, in chunks";
    // The package is 22 bytes long, the same number that ends the file info text below.
    peer.setPackage(package, 8);
    peer.setReturnText("getAppUpdateFileInfo", "0001;2.0;-;-;22");
    peer.setReturnText("getReleaseNote", UpWellPeer::base64("notes & <fixes>"));
    peer.setReturnText("getTheBondNameList", UpWellPeer::base64("\xe5\x9b\xbd\xe5\x80\xba \xe4\xbc\x81\xe5\x80\xba"));
    // The pick both names the operation to ask for and leads the seed, so each answer is stored
    // under the index that selects its own reader.
    for (std::uint8_t pick = 0; pick < skylift::fuzz::operationCount; ++pick) {
        const std::string operation = skylift::fuzz::operationName(pick);
        // Position 16 of the 22-byte package leaves its last 6 bytes to download. The digest is
        // computed from the same package, so the two match.
        const std::string children = operation == "downLoadLargeFile" ? "<u:position>16</u:position>"
                                     : operation == "judgeDownloadIsSuccess"
                                         ? "<u:md5>" + UpWellPeer::md5Hex(package) + "</u:md5>"
                                         : "";
        save(operation, pick, skylift::testing::exchange(peer.port(), request(operation, children)));
    }
    // The fault is scripted after the loop, so the seeds above were already taken from ordinary
    // answers.
    peer.script(1, UpWellPeer::Reply::fault("S:Server", "boom"));
    save("fault", 0, skylift::testing::exchange(peer.port(), request("getAppUpdateFileInfo", "")));

    const std::string body = UpWellPeer::envelope(
        "<u:getReleaseNoteResponse><u:getReleaseNoteReturn>bm90ZQ==</u:getReleaseNoteReturn></u:getReleaseNoteResponse>");
    // The body is cut at its middle byte whatever stands there, so a reader must join the chunks
    // before the XML is whole. An odd size gives the second chunk the extra byte: 301 splits into
    // 150 and 151. The zero chunk ends the body.
    const std::size_t half = body.size() / 2;
    save("chunked", 7,
         "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n" + hex(half) + "\r\n" +
             body.substr(0, half) + "\r\n" + hex(body.size() - half) + "\r\n" + body.substr(half) + "\r\n0\r\n\r\n");
    // This envelope is written out by hand in the SOAP 1.2 namespace. Its readSize agrees with the
    // buffer: eight Base64 characters with two of padding hold 4 bytes.
    save("soap12", 5,
         UpWellPeer::httpAnswer("<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
                                "xmlns:u=\"" + UpWellPeer::serviceNamespace() +
                                "\"><env:Body><u:downLoadLargeFileResponse><u:downLoadLargeFileReturn><u:bEof>1</u:bEof>"
                                "<u:buffer>AQIDBA==</u:buffer><u:readSize>4</u:readSize></u:downLoadLargeFileReturn>"
                                "</u:downLoadLargeFileResponse></env:Body></env:Envelope>"));
    std::cout << saved << " seeds in " << argv[1] << '\n';
    return 0;
}
