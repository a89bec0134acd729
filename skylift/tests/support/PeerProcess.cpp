/*
 * Runs a program as a child whose standard output goes into a pipe. The constructor returns only
 * once the first line has arrived, so the caller can connect to the port at once. Later output
 * waits in the pipe until remainingOutput collects it, and stop ends and reaps the child.
 */
#include "PeerProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace skylift::testing {

namespace {

constexpr int startWaitMs = 10000;

}  // namespace

PeerProcess::PeerProcess(const std::string& program, const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of the child, except for the copy made as its standard
    // output. With the parent's write end closed as well, the pipe ends when the child does.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&child_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    output_ = pipeEnds[0];
    if (spawned != 0) {
        child_ = -1;
        throw std::runtime_error("cannot start " + program);
    }
    std::size_t lineEnd = std::string::npos;
    while ((lineEnd = buffered_.find('\n')) == std::string::npos) {
        pollfd fd{output_, POLLIN, 0};
        char chunk[256];
        const ssize_t received = ::poll(&fd, 1, startWaitMs) > 0 ? ::read(output_, chunk, sizeof chunk) : 0;
        if (received <= 0) {
            // A constructor that throws gets no destructor call, so the child has to be stopped
            // here.
            stop();
            throw std::runtime_error(program + " printed no first line");
        }
        buffered_.append(chunk, static_cast<std::size_t>(received));
    }
    firstLine_ = buffered_.substr(0, lineEnd);
    // Keeps whatever arrived together with the first line for remainingOutput.
    buffered_.erase(0, lineEnd + 1);
    const std::size_t colon = firstLine_.rfind(':');
    port_ = static_cast<std::uint16_t>(std::stoi(firstLine_.substr(colon + 1)));
}

PeerProcess::~PeerProcess() {
    stop();
    if (output_ >= 0) {
        ::close(output_);
    }
}

int PeerProcess::stop() {
    // No child is left after the first stop, so later calls, the destructor's among them, return
    // the stored status and signal no reused process number.
    if (child_ < 0) {
        return exitStatus_;
    }
    ::kill(child_, SIGTERM);
    int status = 0;
    // A signal to this process can interrupt the wait, which is then repeated.
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitStatus_;
}

std::string PeerProcess::remainingOutput() {
    char chunk[4096];
    ssize_t received = 0;
    while ((received = ::read(output_, chunk, sizeof chunk)) > 0) {
        buffered_.append(chunk, static_cast<std::size_t>(received));
    }
    return buffered_;
}

}  // namespace skylift::testing
