// login-probe: drives the login backend as the program does, from its factory through the data
// service, with the configuration folder "Resources/config" under the working directory. It asks for
// a verification picture and writes it to the --picture file, then reads two lines from standard
// input, the code read off the picture and the password, and logs in. Every status from Init on is
// printed as "<status> <text>" (UTF-8) until 12, a status from 14 to 17, or 30 s.
// Usage: login-probe --user NAME --picture FILE [--sdk-version V]
// Ends with 0 after status 12, else 1; 2 for bad options.

#include "loginbridge/backend/DornLoginBackendFactory.h"

#include "dataservice/service/DataService.h"

#include <kestu/Charset.h>

#include <openssl/crypto.h>

#include <boost/program_options.hpp>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

using norvane::tessel::dataservice::DataService;
using norvane::tessel::dataservice::LoginBackend;
using Clock = std::chrono::steady_clock;

constexpr auto kGiveUp = std::chrono::seconds(30);
constexpr int kLoginSuccess = 12;

bool EndsTheRun(int status)
{
    return status == kLoginSuccess || (status >= 14 && status <= 17);
}

// What the backend's handlers report, from the SDK's threads to the main thread. Statuses are
// printed as they come, until the one that ends the run.
class Outcome {
public:
    void OnStatus(int status, std::string text)
    {
        std::lock_guard lock(mutex_);
        if (final_) {
            return;
        }
        kestu::safeGbk2Utf8(text);
        std::cout << status << ' ' << text << std::endl;
        if (EndsTheRun(status)) {
            final_ = status;
            changed_.notify_all();
        }
    }

    void OnPicture(const char* data, int length)
    {
        std::lock_guard lock(mutex_);
        if (!picture_) {
            picture_ = std::string(data, static_cast<std::size_t>(length));
            changed_.notify_all();
        }
    }

    // The picture, or nothing when the run ended or the deadline passed first.
    std::optional<std::string> WaitForPicture(Clock::time_point deadline)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, deadline, [this] { return picture_ || final_; });
        return final_ ? std::nullopt : picture_;
    }

    // The status that ended the run, or nothing at the deadline.
    std::optional<int> WaitForEnd(Clock::time_point deadline)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, deadline, [this] { return final_.has_value(); });
        return final_;
    }

    bool Ended()
    {
        std::lock_guard lock(mutex_);
        return final_.has_value();
    }

    void Print(const std::string& line)
    {
        std::lock_guard lock(mutex_);
        std::cout << line << std::endl;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> picture_;
    std::optional<int> final_;
};

// One line of standard input without its line end; nothing at its end, at the deadline or once the
// run has ended.
std::optional<std::string> ReadLine(Clock::time_point deadline, Outcome& outcome)
{
    std::string line;
    // Room enough that a typed password is not left behind in a smaller buffer.
    line.reserve(256);
    while (!outcome.Ended()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // Short polls, so that a status ending the run is noticed while waiting.
        if (poll(&input, 1, static_cast<int>(std::min<long long>(left.count(), 100))) <= 0) {
            continue;
        }
        char byte = 0;
        if (read(STDIN_FILENO, &byte, 1) != 1) {
            return std::nullopt;
        }
        if (byte == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
        line.push_back(byte);
    }
    return std::nullopt;
}

// Wipes the typed password before its memory goes back.
void Scrub(std::string& password)
{
    OPENSSL_cleanse(password.data(), password.capacity());
    password.clear();
}

int Run(const std::string& user, const std::string& pictureFile, const std::string& sdkVersion)
{
    const std::shared_ptr<DataService> service = DataService::GetInstance();
    service->RegisterBackendFactory(std::make_shared<norvane::tessel::dornlogin::DornLoginBackendFactory>());
    const std::shared_ptr<LoginBackend> backend = service->GetLoginBackend(L"backend.login.dorn", L"");
    if (!backend) {
        std::cerr << "login-probe: no login backend\n";
        return 1;
    }
    Outcome outcome;
    backend->SetLoginMsgEventHandler(L"login-probe", [&outcome](int status, std::string text) {
        outcome.OnStatus(status, std::move(text));
    });
    backend->SetPinDataEventHandler(L"login-probe", [&outcome](const char* data, int length) {
        outcome.OnPicture(data, length);
    });
    const Clock::time_point deadline = Clock::now() + kGiveUp;
    backend->Init("/Resources/config", sdkVersion.c_str());
    backend->RefreshPin();
    if (const std::optional<std::string> picture = outcome.WaitForPicture(deadline)) {
        std::ofstream(pictureFile, std::ios::binary | std::ios::trunc) << *picture;
        outcome.Print("picture " + std::to_string(picture->size()) + " bytes");
        const std::optional<std::string> code = ReadLine(deadline, outcome);
        std::optional<std::string> password = code ? ReadLine(deadline, outcome) : std::nullopt;
        if (password) {
            backend->Login(user.c_str(), password->c_str(), code->c_str());
            Scrub(*password);
        }
    }
    const std::optional<int> final = outcome.WaitForEnd(deadline);
    backend->Close();
    return final == kLoginSuccess ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    namespace po = boost::program_options;
    po::options_description options("login-probe options");
    options.add_options()
        ("user", po::value<std::string>()->required(), "the user name")
        ("picture", po::value<std::string>()->required(), "the file the verification picture is written to")
        ("sdk-version", po::value<std::string>()->default_value("9.0.0.03312"), "the client version sent with the login");
    po::variables_map values;
    try {
        po::store(po::parse_command_line(argc, argv, options), values);
        po::notify(values);
    } catch (const po::error& error) {
        std::cerr << "login-probe: " << error.what() << '\n' << options;
        return 2;
    }
    return Run(values["user"].as<std::string>(), values["picture"].as<std::string>(),
               values["sdk-version"].as<std::string>());
}
