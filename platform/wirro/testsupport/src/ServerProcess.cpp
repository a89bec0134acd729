/*
 * Runs a server program as a child process with pipes on its standard input and output. The
 * constructor spawns it and takes the first output line as the port; later questions and answers
 * go line by line over the same pipes. Output read past a line's end is kept for the next read.
 * Ending the child, by stop or by finish, also reaps it and clears the stored pid.
 */
#include "wirro/testing/ServerProcess.h"

#include <charconv>
#include <fcntl.h>
#include <csignal>
#include <stdexcept>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace wirro::testing {

std::string dornsimServerProgram() {
    return DORNSIM_SERVER_PROGRAM;
}

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds startTimeout) {
    int input[2];
    int output[2];
    // Close-on-exec keeps the pipe ends out of the child, apart from the two copies dup2 makes as
    // its standard streams.
    if (pipe2(input, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe");
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        throw std::runtime_error("no pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers refer into words, which must stay unchanged until the spawn has returned.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here so that reading sees end of file once the child has gone.
    close(input[0]);
    close(output[1]);
    m_input = input[1];
    m_output = output[0];
    if (spawned != 0) {
        m_pid = -1;
        // A constructor that throws gets no destructor call, so the pipes are closed by hand here
        // and the child is ended by hand below.
        stop();
        throw std::runtime_error("cannot start " + program);
    }
    const std::string first = readLine(startTimeout);
    unsigned int port = 0;
    const auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), port);
    // The whole line must be a number from 1 to 65535: "9001" passes, while "9001 ready" leaves
    // end before the last character and is refused.
    if (first.empty() || error != std::errc() || end != first.data() + first.size() || port == 0 || port > 65535) {
        stop();
        throw std::runtime_error(program + " printed no port but \"" + first + "\"");
    }
    m_port = static_cast<unsigned short>(port);
}

ServerProcess::~ServerProcess() {
    stop();
}

void ServerProcess::signal(int number) const {
    // The check on m_pid matters because kill with -1 would signal every process it may reach.
    if (m_pid > 0 && kill(m_pid, number) == 0 && number == SIGSTOP) {
        // The stop comes after kill has returned, once the process is scheduled: until then it answers.
        int status = 0;
        waitpid(m_pid, &status, WUNTRACED);
    }
}

void ServerProcess::stop() {
    if (m_pid > 0) {
        // A stopped process does not act on SIGTERM until it is resumed, and the wait below would
        // hang.
        kill(m_pid, SIGCONT);
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    // Cleared fields make a second call harmless, such as the destructor's after finish(), which
    // then closes only the output pipe.
    m_pid = -1;
    if (m_input >= 0) {
        close(m_input);
        m_input = -1;
    }
    if (m_output >= 0) {
        close(m_output);
        m_output = -1;
    }
}

// An empty result can mean a failed write, a time-out, the end of output or an empty line.
std::string ServerProcess::ask(const std::string& line) {
    const std::string text = line + "\n";
    if (write(m_input, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        return std::string();
    }
    return readLine(std::chrono::seconds(10));
}

int ServerProcess::finish() {
    // End of file on its input is the only signal the child gets here, and the wait has no time
    // limit, so the command must exit by itself on it.
    close(m_input);
    m_input = -1;
    int status = 0;
    const pid_t ended = waitpid(m_pid, &status, 0);
    m_pid = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServerProcess::readLine(std::chrono::milliseconds timeout) {
    // One deadline covers all the reads, so output that trickles in without a newline cannot
    // extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            // From "9001\nok\n" this returns "9001" and leaves "ok\n" for the next call.
            m_pending.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{m_output, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return std::string();
        }
        char buffer[256];
        const ssize_t size = read(m_output, buffer, sizeof buffer);
        if (size <= 0) {
            return std::string();
        }
        m_pending.append(buffer, static_cast<std::size_t>(size));
    }
}

}  // namespace wirro::testing
