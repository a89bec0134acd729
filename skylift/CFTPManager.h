#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A minimal FTP client over POSIX sockets (IPv4, passive mode) that fetches one file into a local
// file, tracing every step on standard output. The password never reaches the trace.
class CFTPManager {
public:
    // The command kinds of buildCommand, named after their verbs; 1000 and the kinds up to 1030
    // without a verb give the argument alone.
    enum CommandKind {
        Base = 1000,
        User = 1001,
        Pass = 1002,
        Quit = 1003,
        Pwd = 1004,
        Type = 1005,
        Pasv = 1006,
        List = 1007,
        Cwd = 1008,
        Dele = 1009,
        Rmd = 1010,
        Mkd = 1011,
        Rnfr = 1012,
        Rnto = 1013,
        Size = 1014,
        Rest = 1015,
        Retr = 1016,
        Stor = 1017,
        Appe = 1018,
        Last = 1030,
    };

    // How long the client waits: for a reply to go quiet, for data, for a connect and for a socket
    // to take a send. The program keeps 1 s, 1 s, 20 s and 1 s; tests shorten them.
    struct Waits {
        std::chrono::milliseconds reply{1000};
        std::chrono::milliseconds data{1000};
        std::chrono::milliseconds connect{20000};
        std::chrono::milliseconds send{1000};
    };
    static Waits waits();
    static void setWaits(const Waits& waits);

    CFTPManager();
    CFTPManager(const CFTPManager&) = delete;
    CFTPManager& operator=(const CFTPManager&) = delete;
    virtual ~CFTPManager();

    // The command line, also kept as the last command; an empty text for a kind outside 1000 to 1030.
    std::string buildCommand(int kind, const std::string& argument);
    // 0 when all bytes were sent; -1 when not allowed yet or not writable in time; -2 on an error.
    int sendCommand(int socket, const char* text, std::size_t length);
    // Everything that arrives until the server goes quiet for the reply wait; empty for socket -1.
    std::string readReply(int socket);
    // Connects the socket to the dotted IPv4 host; 0 when connected. On a failure the socket is
    // closed and set to -1.
    int openConnection(int& socket, const std::string& host, int port);
    // "HOST" or "HOST:PORT" (port 21 when none): the greeting's reply code, or -1.
    int connectTo(const std::string& address);
    int sendUser(const std::string& user);
    int sendPassword(const std::string& password);
    // The size a 213 reply to SIZE gives, or -1.
    int fileSize(const std::string& remotePath);
    // The PASV reply, or an empty text when PASV could not be sent.
    std::string passiveMode();
    // Opens the data socket to the control connection's host at the port of the PASV reply.
    int openDataLink(int& dataSocket);
    // Splits the text at the delimiter until a field would be empty; always 0.
    static int splitText(std::string text, std::vector<std::string>& list, const std::string& delimiter);
    // The host of the first four fields and the port of the last two; -1 for fewer than six fields.
    static int parsePassiveAddress(const std::vector<std::string>& fields, int& port, std::string& host);
    // Bytes received; 0 when nothing arrived within the data wait; -2 when the peer closed or on an error.
    int readData(int socket, char* buffer, std::size_t length);
    // Fetches remotePath into "./" + localPath: 0 when every byte the SIZE reply announced arrived
    // (without one, when the server closed the data link), else -1.
    int downloadFile(const std::string& remotePath, const std::string& localPath);

    // The number its first three characters make, 0 when they are no digits.
    static int replyCode(const std::string& reply);
    // The size of a 213 reply, read from its fifth character on; -1 for another reply.
    static int sizeFromReply(const std::string& reply);
    // The text between the reply's first "(" and first ")".
    static std::string passiveFields(const std::string& reply);

    const std::string& getLastCommand() const { return lastCommand; }
    int getLastCommandKind() const { return lastCommandKind; }
    const std::string& getServerHost() const { return serverHost; }
    int getServerPort() const { return serverPort; }
    bool isLoggedIn() const { return loggedIn; }

private:
    enum class DataRead { Received, Quiet, Closed, Failed };

    // Builds and sends one command on the control socket; the send result.
    int command(int kind, const std::string& argument);
    // Sends USER or PASS and reads its reply: the reply code, or -1 when it could not be sent.
    int loginStep(int kind, const std::string& argument);
    DataRead receiveData(int socket, char* buffer, std::size_t length, long& received);

    int controlSocket = -1;
    std::string userName;
    std::string password;
    std::string serverHost;
    int serverPort = 0;
    std::string lastReply;
    std::string lastCommand;
    int lastCommandKind = 0;
    bool loggedIn = false;
    // The size the last 213 reply announced.
    std::optional<long long> announcedSize;
};
