#pragma once
// A simulated server run as a command of its own, as the program's run script runs it: started
// with its arguments, its first output line read as its port, stopped at the end.

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace wirro::testing {

// The path of the built dornsim-server.
std::string dornsimServerProgram();

// A server command run for a test.
class ServerProcess {
public:
    // Throws std::runtime_error when it cannot start or prints no port in time.
    ServerProcess(const std::string& program, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds startTimeout = std::chrono::seconds(10));
    // Terminates the process (SIGTERM) and waits for it.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    unsigned short port() const { return m_port; }
    // Sends the signal to the process: SIGSTOP stops it with its connections open (it has stopped when
    // this returns), SIGCONT resumes it.
    void signal(int number) const;
    // Writes a line to its standard input and reads its next output line ("" when it ends).
    std::string ask(const std::string& line);
    // Closes its standard input and waits for it to end; its exit code, -1 when killed.
    int finish();

private:
    void stop();
    std::string readLine(std::chrono::milliseconds timeout);

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_pending;
    unsigned short m_port = 0;
};

}  // namespace wirro::testing
