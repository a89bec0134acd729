#pragma once

#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varselex::servers {

// A server program from Debian that a test runs on a free port of 127.0.0.1, from a configuration the
// test writes into a folder of its own; it is stopped when the object goes. A server that does not
// come up fails the test that wanted it, saying why: a test of a real server is never skipped.
class DebianServer {
public:
    // The command line of the server for its folder and port.
    using Command = std::function<std::vector<std::string>(const std::filesystem::path& folder, int port)>;

    // Starts the server and waits until its port takes connections, trying another free port when the
    // one it was given was taken meanwhile. prepare writes its configuration into the folder first.
    DebianServer(std::string name, const Command& command,
                 const std::function<void(const std::filesystem::path& folder, int port)>& prepare = {});
    ~DebianServer();
    DebianServer(const DebianServer&) = delete;
    DebianServer& operator=(const DebianServer&) = delete;

    bool Up() const { return program_ != nullptr; }
    int Port() const { return port_; }
    const std::filesystem::path& Folder() const { return folder_.Path(); }
    // What the server wrote on standard error so far.
    std::string Errors() const;
    // Ends it at once with SIGKILL, as a crash or a power cut would, and reaps it.
    void Kill();

    // Debian's own interpreter, whose modules the packages install (not another python3 on the path).
    static std::filesystem::path Python();
    // The folder of the servers' scripts in the source tree.
    static std::filesystem::path Scripts();

private:
    std::string name_;
    norvane::tessel::test::TempFolder folder_;
    std::unique_ptr<norvane::tessel::test::RunningProgram> program_;
    int port_ = 0;
};

// nginx in the foreground as one process with every file of its own in its folder, listening on its
// port with the directives of its server block, in which "{folder}" stands for its folder; prepare
// writes what it serves into the folder first.
std::unique_ptr<DebianServer> Nginx(const std::string& serverDirectives,
                                    const std::function<void(const std::filesystem::path& folder)>& prepare = {});

// Whether a connection to the port of 127.0.0.1 is taken now.
bool Accepts(int port);
// A port of 127.0.0.1 that the system gave and that nothing listens on when this returns.
int FreePort();

}  // namespace varselex::servers
