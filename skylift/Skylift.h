#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#define SKYLIFT_API __attribute__((visibility("default")))

// A blocking client of the update service at one endpoint. Every operation makes its own proxy,
// talks to the service on the caller's thread and turns the answer into the caller's result; text
// results go into out, assigned into the string it holds or as a new string when it holds none.
class SKYLIFT_API Skylift {
public:
    // The endpoint "http://" + host + ":" + port + "/Upwell/services/UpWellService", taken as given.
    Skylift(const std::string& host, const std::string& port);
    ~Skylift();

    // The information texts; "0000" on any failure. A new string is announced on standard output
    // with "fileinfo dll alloc".
    void getAppUpdateFileInfo(std::string userID, std::string clientID, std::string versionNo,
                              std::shared_ptr<std::string>& out);
    void getUpdateFileInfo(const std::string& userID, const std::string& versionNo, std::shared_ptr<std::string>& out);
    void getServerIndexByUser(const std::string& userID, std::shared_ptr<std::string>& out);
    // The decoded release note; out stays untouched on a failure or an empty text.
    void getReleaseNote(const std::string& versionNo, std::shared_ptr<std::string>& out);
    // Downloads the package in chunks into localPath: 1 when the last chunk arrived, else 0, at once
    // when the service stalled (sent nothing for the stall wait).
    int getInstallFile(const std::string& versionNo, const std::string& localPath);
    // Downloads remotePath from an FTP server into "./" + localPath: 0 when all its bytes arrived, else -1.
    int getInstallFile(const std::string& host, const std::string& port, const std::string& remotePath,
                       const std::string& localPath, const std::string& user, const std::string& password);
    // 1 when the service answers "2001" for the digest, else 0.
    int judgeDownloadIsSuccess(const std::string& userID, const std::string& md5);
    // A new string in out with the file's MD5 in lower-case hexadecimal, empty for a file that
    // cannot be read; "md5 dll alloc" on standard output when out held none.
    void md5FromFile(const std::string& path, std::shared_ptr<std::string>& out);
    // The bytes of the running chunked download, or of the last one.
    static std::int32_t getDownLoadSize();
    // The send and receive wait of the calls made from now on: 60 s unless a test shortens it.
    static std::chrono::microseconds transferWait();
    static void setTransferWait(std::chrono::microseconds wait);
    // The stall wait of the chunked downloads started from now on: 15 s unless a test shortens it.
    static std::chrono::milliseconds stallWait();
    static void setStallWait(std::chrono::milliseconds wait);
    // The decoded bond names; the vector out holds is replaced, or a new one made. Untouched on a
    // failure or an empty text.
    void getTheBondNameList(const std::string& date, std::shared_ptr<std::vector<std::wstring>>& out);
    // The decoded length of the converted-bond text, recorded for getConvertedBondInfo; 0 for an
    // empty text, -3 when the call failed, -2 when the text is no Base64.
    int getConvertedBondDataSize();
    // Copies the converted-bond text and a NUL into buffer, which holds the recorded size plus one,
    // and answers its length; -1 for a null buffer, 1 when the text grew past the recorded size
    // (nothing copied), else as getConvertedBondDataSize.
    int getConvertedBondInfo(char* buffer);

private:
    std::string endpoint_;
};

extern "C" {
// Creates the client of the two functions below unless it exists; 0 when it exists afterwards.
SKYLIFT_API int connectInit(const char* host, const char* port);
// The members of the same names on that client; -1 before any connectInit.
SKYLIFT_API int getConvertedBondDataSize();
SKYLIFT_API int getConvertedBondInfo(char* buffer);
}
