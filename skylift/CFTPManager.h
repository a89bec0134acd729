#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A minimal FTP client over POSIX sockets (IPv4, passive mode, binary type) that fetches one file into
// a local file, tracing every step on standard output. The password never reaches the trace.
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

    // How long the client waits: for one whole reply, for data in readData, for data in a transfer
    // before it counts as stalled, for a connect and for a socket to take a send. The program keeps
    // 10 s, 1 s, 30 s, 20 s and 1 s; tests shorten them.
    struct Waits {
        std::chrono::milliseconds reply{10000};
        std::chrono::milliseconds data{1000};
        std::chrono::milliseconds transfer{30000};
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
    // The next whole reply on the socket, framed as RFC 959 (4.2) frames it: one line "NNN text", or
    // the lines from "NNN-" to the one that starts "NNN ". Bytes after it wait for the next call. What
    // arrived when the reply wait ran out or the server closed; empty for socket -1.
    std::string readReply(int socket);
    // Connects the socket to the dotted IPv4 host; 0 when connected. On a failure the socket is
    // closed and set to -1.
    int openConnection(int& socket, const std::string& host, int port);
    // "HOST" or "HOST:PORT" (port 21 when none): the greeting's reply code, or -1.
    int connectTo(const std::string& address);
    int sendUser(const std::string& user);
    int sendPassword(const std::string& password);
    // The size a 213 reply to SIZE gives, or -1.
    std::int64_t fileSize(const std::string& remotePath);
    // Sends "TYPE I": the reply code, or -1 when it could not be sent.
    int binaryType();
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
    // Fetches remotePath into "./" + localPath: 0 when the server closed the data link, then said 226
    // or 250, and every byte the SIZE reply announced arrived, else -1. The bytes go to a new file in
    // the destination's folder that takes the destination's name only then; a failure removes it and
    // leaves a file already there as it was.
    int downloadFile(const std::string& remotePath, const std::string& localPath);

    // The number its first three characters make, 0 when they are no digits.
    static int replyCode(const std::string& reply);
    // The length of the whole reply at the start of the text, line ends included; 0 while it is not
    // complete.
    static std::size_t replyLength(const std::string& text);
    // The size of a 213 reply, read from its fifth character on; -1 for another reply.
    static std::int64_t sizeFromReply(const std::string& reply);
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
    DataRead receiveData(int socket, char* buffer, std::size_t length, std::chrono::milliseconds wait, long& received);
    // Receives the data link's bytes into the file until the server closes it: false on a stall, an
    // error or a file that takes no more.
    bool receiveFile(int dataSocket, int file, std::int64_t& total);

    int controlSocket = -1;
    std::string userName;
    std::string password;
    std::string serverHost;
    int serverPort = 0;
    std::string lastReply;
    // What arrived on the socket after the last whole reply.
    std::string pendingReplies;
    int pendingSocket = -1;
    std::string lastCommand;
    int lastCommandKind = 0;
    bool loggedIn = false;
    // The size the last 213 reply announced.
    std::optional<std::int64_t> announcedSize;
};
