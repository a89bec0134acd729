#pragma once

#include "tesselcore/testsupport/LoopbackPorts.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tools/x-input/XSession.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varselex::e2e {

// The simulated peers the program talks to.
enum class Peer { Market, Login, BondList, Update, Ftp };

// The package a newer version's offer serves, in chunks of kChunk bytes.
struct UpdatePackage {
    static constexpr std::size_t kChunk = 16 * 1024;
    static constexpr std::size_t kSize = 6 * kChunk + 1000;
};

// What the update service offers and answers: nothing new (status 0005), or a newer version whose
// downloaded package's MD5 check answers md5Answer ("2001" is the service's own yes), its package of
// packageBytes served in chunks of chunkBytes.
struct UpdateOffer {
    bool newer = false;
    std::string md5Answer;
    std::size_t packageBytes = UpdatePackage::kSize;
    std::size_t chunkBytes = UpdatePackage::kChunk;
};

// The simulated peers on 127.0.0.1 at the addresses of a program folder's varselex-peers.env, each a
// process started with the options scripts/run gives it, and stopped (killed) when it goes. As there,
// the login server takes signed logins only, verified with the key scripts/demo-login-key gives the
// program folder.
class Peers {
public:
    static constexpr const char* kAccount = "demo";
    // The login server's fixed picture code.
    static constexpr const char* kPinCode = "4711";

    // The demo password, the login server's users file and the peers' error output go to work.
    Peers(const std::filesystem::path& programFolder, const std::filesystem::path& work, UpdateOffer offer = {});
    ~Peers();

    // Starts the peer and waits until it printed its address; false, with its errors, when it did not.
    bool Start(Peer peer, std::string& errors);
    void Kill(Peer peer);
    // Stops the peer's process where it is (SIGSTOP), with its connections open, and lets it go on.
    void Pause(Peer peer);
    void Resume(Peer peer);
    bool Running(Peer peer) const;
    // The first quote server's port, the Shanghai site's.
    int QuotePort() const;
    // The demo account's password, made for this set of peers.
    const std::string& Password() const { return password_; }
    // The bytes of the package a newer version's offer serves.
    std::string Package() const;

private:
    std::map<std::string, std::string> settings_;
    std::filesystem::path work_;
    UpdateOffer offer_;
    std::string password_;
    // Why the demo login's key could not be made; empty when it was.
    std::string keyError_;
    std::map<Peer, std::unique_ptr<norvane::tessel::test::RunningProgram>> running_;
};

// A program folder made by cmake --install from the build, fresh for each test, with its peers on free
// ports but the bond-list service, whose port it holds the turn at.
class InstallFolder {
public:
    // The folder inside parent; false from Made() with cmake's output when the install failed.
    explicit InstallFolder(const std::filesystem::path& parent);
    bool Made() const { return made_; }
    const std::string& Report() const { return report_; }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Program() const { return path_ / "VarselEX"; }

private:
    std::filesystem::path path_;
    bool made_ = false;
    std::string report_;
    std::unique_ptr<norvane::tessel::test::PortTurn> bondListTurn_;
};

// The program started from its folder as a user starts it there, with every peer taken as online.
class Program {
public:
    Program(const InstallFolder& folder, const std::filesystem::path& errors);
    const std::filesystem::path& Errors() const { return errors_; }
    int Pid() const { return process_.Pid(); }
    // Whether it runs (a process that ended and waits to be reaped does not).
    bool Running() const;
    // The exit code once it ended within the limit; -1 otherwise, or when a signal ended it.
    int Wait(std::chrono::milliseconds limit) { return process_.Wait(limit); }
    norvane::tessel::test::RunningProgram& Process() { return process_; }

private:
    std::filesystem::path errors_;
    norvane::tessel::test::RunningProgram process_;
};

// The test's screen: the display, with a window manager of its own, and the screenshots it takes, kept
// under shots/ beside the test program for a person to look at.
class Screen {
public:
    Screen();
    ~Screen();
    bool Ready(std::string& reason) const;
    const norvane::tools::XSession& Input() const { return *session_; }
    int Width() const;
    int Height() const;

    std::optional<norvane::tools::WindowPlace> WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const;
    bool Shows(const std::string& title) const { return session_->FindWindow(title).has_value(); }
    // The window's client area as a PNG under shots/NAME.png; its path, or empty when it could not be read.
    std::filesystem::path Shot(const norvane::tools::WindowPlace& place, const std::string& name) const;
    // Clicks the point of the window's client area.
    void ClickIn(const norvane::tools::WindowPlace& place, int x, int y) const;

private:
    std::string reason_;
    std::unique_ptr<norvane::tools::XSession> session_;
    struct Manager;
    std::unique_ptr<Manager> manager_;
};

// Another program on the screen that holds the clipboard with a text, as an editor the user copied from
// does: it answers every request for the clipboard's text until it goes.
class ClipboardHolder {
public:
    explicit ClipboardHolder(const std::string& text);
    ~ClipboardHolder();
    // Whether it took the clipboard.
    bool Holds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Polls until the condition holds or the limit passes; its last answer.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// How long each step of a walk took, printed as "step NAME: S.S s" when the step ends.
class StepClock {
public:
    void Step(const std::string& name);
    ~StepClock();

private:
    std::string name_;
    std::chrono::steady_clock::time_point start_;
};

// Whether a connection to the port on 127.0.0.1 is established, as the kernel lists it.
bool ConnectedTo(int port);

// The program's log file of today in its folder.
std::filesystem::path TodaysLog(const std::filesystem::path& folder);

// Every file below the folder whose bytes hold the text in UTF-8, GBK or UTF-16LE.
std::vector<std::filesystem::path> FilesHolding(const std::filesystem::path& folder, const std::string& text);

}  // namespace varselex::e2e
