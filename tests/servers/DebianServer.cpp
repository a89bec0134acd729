/*
 * Runs a real server program for a test on a loopback port and ends it together with the object.
 * The constructor picks a port, lets prepare write the configuration, starts the command and polls
 * until the port answers or the process is gone. A start counts once program_ is set; otherwise
 * the port stays 0 and a test failure is recorded. Nginx takes the same path with an nginx.conf
 * generated for the chosen port.
 */
#include "tests/servers/DebianServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace varselex::servers {

namespace {

using namespace std::chrono_literals;
using norvane::tessel::test::ReadFile;
using norvane::tessel::test::RunningProgram;

constexpr int kAttempts = 3;
// Long enough for a loaded machine: a server that comes up at all does so in well under a second.
constexpr std::chrono::seconds kStartLimit{20};

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// The short Wait lets a finished process be noticed; a Pid of 0 afterwards is what counts as
// ended, here as in the destructor and Kill.
bool Ended(RunningProgram& program)
{
    program.Wait(1ms);
    return program.Pid() == 0;
}

}  // namespace

bool Accepts(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    const bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back; the result is 0
// when either call fails. The socket is closed before the server starts, so another process can
// take the port in between, which is why the constructor retries.
int FreePort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(socket);
    return port;
}

DebianServer::DebianServer(std::string name, const Command& command,
                           const std::function<void(const std::filesystem::path& folder, int port)>& prepare)
    : name_(std::move(name))
{
    std::string why;
    for (int attempt = 0; attempt < kAttempts && program_ == nullptr; ++attempt) {
        const int port = FreePort();
        // Runs on every attempt, because the configuration may name the port and each attempt asks
        // for a new one.
        if (prepare) {
            prepare(Folder(), port);
        }
        auto program = std::make_unique<RunningProgram>(command(Folder(), port), Folder() / "errors.txt", Folder());
        if (!program->Started()) {
            why = "it could not be started (is its package installed? scripts/install-deps installs it)";
            break;
        }
        const bool settled =
            norvane::tessel::test::WaitFor([&] { return Accepts(port) || Ended(*program); }, kStartLimit);
        // The port can also answer because another process took it first, so an answer counts only
        // while this program is still running.
        if (settled && !Ended(*program)) {
            program_ = std::move(program);
            port_ = port;
        } else if (!settled) {
            why = "its port took no connection within 20 s";
            break;
        } else {
            // Only this case leads to another attempt, as a server that finds its port taken ends
            // early. The text of the last attempt is the one reported.
            why = "it ended at once: " + Errors();
        }
    }
    if (program_ == nullptr) {
        // ADD_FAILURE neither throws nor leaves the test, so the caller still gets an object and
        // has to ask Up().
        ADD_FAILURE() << name_ << " did not start on 127.0.0.1: " << why;
    }
}

DebianServer::~DebianServer()
{
    if (program_ != nullptr && program_->Pid() != 0) {
        ::kill(program_->Pid(), SIGTERM);
        program_->Wait(5s);
    }
}

std::string DebianServer::Errors() const
{
    return ReadFile(Folder() / "errors.txt");
}

// program_ stays set, so Up() still returns true after this.
void DebianServer::Kill()
{
    if (program_ != nullptr && program_->Pid() != 0) {
        ::kill(program_->Pid(), SIGKILL);
        program_->Wait(5s);
    }
}

std::unique_ptr<DebianServer> Nginx(const std::string& serverDirectives,
                                    const std::function<void(const std::filesystem::path& folder)>& prepare)
{
    return std::make_unique<DebianServer>(
        "nginx",
        [](const std::filesystem::path& folder, int) {
            return std::vector<std::string>{"/usr/sbin/nginx", "-p", folder.string(), "-c", (folder / "nginx.conf").string(),
                                            "-e", (folder / "error.log").string()};
        },
        [serverDirectives, prepare](const std::filesystem::path& folder, int port) {
            if (prepare) {
                prepare(folder);
            }
            const std::string f = folder.string();
            std::string directives = serverDirectives;
            // The 8 is the length of "{folder}": with the folder /tmp/a, "root {folder}/www;"
            // becomes "root /tmp/a/www;".
            for (std::size_t at = directives.find("{folder}"); at != std::string::npos; at = directives.find("{folder}", at)) {
                directives.replace(at, 8, f);
            }
            // Without a daemon or master process, the process started here is the server itself,
            // so signals sent to its Pid reach it. The temp paths replace nginx's built-in ones,
            // which an ordinary user often cannot write.
            norvane::tessel::test::WriteFile(
                folder / "nginx.conf",
                "daemon off;\nmaster_process off;\nworker_processes 1;\nerror_log " + f + "/error.log;\npid " + f +
                    "/nginx.pid;\nevents { worker_connections 32; }\nhttp {\n  access_log off;\n"
                    "  client_body_temp_path " + f + "/body;\n  proxy_temp_path " + f + "/proxy;\n"
                    "  fastcgi_temp_path " + f + "/fastcgi;\n  uwsgi_temp_path " + f + "/uwsgi;\n"
                    "  scgi_temp_path " + f + "/scgi;\n  default_type application/json;\n"
                    "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n    " + directives + "\n  }\n}\n");
        });
}

std::filesystem::path DebianServer::Python()
{
    return "/usr/bin/python3";
}

std::filesystem::path DebianServer::Scripts()
{
    return DEBIAN_SERVER_SCRIPTS;
}

}  // namespace varselex::servers
