/*
 * Sets up and observes an end-to-end run of the program: it installs a program folder, starts
 * simulated peers and the program as child processes, and watches the screen, the clipboard, the
 * kernel's connection list and the files left behind. InstallFolder comes first, since Peers
 * copies the folder's settings once in its constructor and Program needs the installed binary.
 * Peers then writes its users, keys and package into a work folder, from which Start builds each
 * peer's command line. Failures in setup are kept as text that the caller asks for (Report, Ready,
 * the errors of Start) instead of being thrown. The free functions at the end poll or inspect
 * state from outside the program.
 */
#include "tests/e2e/Walk.h"

#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/testing/QuotePorts.h"

#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

// Last: Xlib's macros would clash with the names of the headers above.
#include "platform/win32/tests/XTestHelpers.h"

namespace varselex::e2e {

namespace fs = std::filesystem;
using norvane::tessel::test::ProgramOutcome;
using norvane::tessel::test::ReadFile;
using norvane::tessel::test::RunningProgram;
using norvane::tessel::test::RunProgram;
using norvane::tools::WindowPlace;
using norvane::tools::XSession;

namespace {

// KEY='VALUE' lines, as the shell reads them.
std::map<std::string, std::string> ReadSettings(const fs::path& file)
{
    std::map<std::string, std::string> settings;
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);) {
        // The first equals sign splits the line, so a value may hold more of them: A='b=c' gives A
        // the value b=c. A key that comes twice keeps its last value.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        std::string value = line.substr(equals + 1);
        // The size check keeps a value that is one lone quote from counting as both the opening
        // and the closing one.
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
            value = value.substr(1, value.size() - 2);
        }
        settings[line.substr(0, equals)] = value;
    }
    return settings;
}

// Empty parts in the middle are kept, but an empty text gives no parts and a closing separator
// adds none: "a;;b" gives a, an empty part and b, while "a;" gives just a.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

// The name is both the peer's executable under E2E_PEERS and the stem of its log file in the work
// folder.
std::string PeerName(Peer peer)
{
    switch (peer) {
    case Peer::Market:
        return "marlet-sim-server";
    case Peer::Login:
        return "dornsim-server";
    case Peer::BondList:
        return "bondlist-peer";
    case Peer::Update:
        return "upwell-sim-server";
    case Peer::Ftp:
        return "ftp-sim-server";
    }
    return "";
}

std::string RandomWord(std::size_t length)
{
    static constexpr char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::random_device device;
    std::string word;
    for (std::size_t i = 0; i < length; ++i) {
        // The minus one leaves out the array's closing null. The letters and digits need no
        // quoting in the ini and password files they are written to.
        word += kLetters[device() % (sizeof kLetters - 1)];
    }
    return word;
}

std::string Sha1Hex(const std::string& text, const fs::path& work)
{
    const fs::path input = work / "sha1-input";
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before
    // sha1sum reads them.
    std::ofstream(input, std::ios::binary) << text;
    const ProgramOutcome run = RunProgram("/usr/bin/sha1sum", {input.string()}, work);
    fs::remove(input);
    // The digest is the first 40 characters of the output; the file's name follows it.
    return run.output.substr(0, 40);
}

// The text in another encoding through iconv; empty when it cannot be converted.
std::string Encoded(const std::string& utf8, const char* encoding)
{
    const iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return "";
    }
    std::string input = utf8;
    // Four bytes for each input byte is more than GBK or UTF-16LE needs, so the conversion does
    // not stop for lack of room. The unused rest is cut off below by outLeft.
    std::string output(utf8.size() * 4 + 4, '\0');
    char* in = input.data();
    char* out = output.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = output.size();
    const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    output.resize(output.size() - outLeft);
    return converted ? output : "";
}

}  // namespace

Peers::Peers(const fs::path& programFolder, const fs::path& work, UpdateOffer offer)
    : settings_(ReadSettings(programFolder / "varselex-peers.env")), work_(work), offer_(std::move(offer)),
      password_(RandomWord(12))
{
    // The users file gets the password's SHA-1, while the plain password stays in this object for
    // the test to type.
    std::ofstream(work_ / "users.ini") << "[users]\n"
                                       << kAccount << " = " << Sha1Hex(password_, work_) << "\n"
                                       << "[server]\nrequire_signature = 1\n";
    std::ofstream(work_ / "package", std::ios::binary) << RandomWord(offer_.packageBytes);
    fs::create_directories(work_ / "ftp");
    // The FTP server's password is a separate random word, kept in this file alone.
    std::ofstream(work_ / "ftp-password") << RandomWord(12) << "\n";
    // Before any program starts from the folder: its login SDK reads the key when it starts.
    const ProgramOutcome key =
        RunProgram(E2E_LOGIN_KEY_SCRIPT, {programFolder.string(), (work_ / "login-key.pem").string()}, work_);
    // A missing key does not stop the constructor: Start reports it for the login server, and the
    // other peers can still run.
    if (key.code != 0) {
        keyError_ = "the demo login's key was not made: " + key.output + key.errors;
    }
}

Peers::~Peers() = default;

// Puts the peer's command line together from the settings and the work folder, starts it, and
// keeps the process once it has printed a line. A setting that is missing reads as an empty
// string, because the lookup by key inserts one.
bool Peers::Start(Peer peer, std::string& errors)
{
    const std::string name = PeerName(peer);
    std::vector<std::string> words{std::string(E2E_PEERS) + "/" + name};
    const auto add = [&words](std::initializer_list<std::string> more) { words.insert(words.end(), more); };
    switch (peer) {
    case Peer::Market: {
        // The first port goes to the Shanghai site and the rest, joined by commas, to Shenzhen:
        // "9001;9002;9003" becomes SH_L2=9001;SZ_L2=9002,9003.
        const std::vector<std::string> ports = Split(settings_["VARSELEX_QUOTE_PORTS"], ';');
        std::string shenzhen;
        for (std::size_t i = 1; i < ports.size(); ++i) {
            shenzhen += (i > 1 ? "," : "") + ports[i];
        }
        add({"--listen", "127.0.0.1", "--sites", "SH_L2=" + (ports.empty() ? "" : ports[0]) + ";SZ_L2=" + shenzhen});
        break;
    }
    case Peer::Login:
        if (!keyError_.empty()) {
            errors = keyError_;
            return false;
        }
        add({"--listen", settings_["VARSELEX_LOGIN_SERVER"], "--users", (work_ / "users.ini").string(), "--pin-code",
             kPinCode, "--public-key", (work_ / "login-key.pem").string()});
        break;
    case Peer::BondList:
        add({"--listen", settings_["VARSELEX_BOND_LIST_HOST"]});
        break;
    case Peer::Update:
        add({"--listen", "127.0.0.1:" + settings_["VARSELEX_UPDATE_PORT"], "--version", "99.0.0"});
        if (!offer_.newer) {
            add({"--status", "0005"});
        } else {
            add({"--package", (work_ / "package").string(), "--chunk", std::to_string(offer_.chunkBytes)});
        }
        if (!offer_.md5Answer.empty()) {
            add({"--md5-answer", offer_.md5Answer});
        }
        break;
    case Peer::Ftp:
        add({"--listen", "127.0.0.1:" + settings_["VARSELEX_FTP_PORT"], "--root", (work_ / "ftp").string(), "--user",
             "varselex", "--password-file", (work_ / "ftp-password").string()});
        break;
    }
    const fs::path log = work_ / (name + ".log");
    auto process = std::make_unique<RunningProgram>(words, log);
    // Its first line names the address it listens on.
    const bool started = process->Started() && process->WaitForLine("", std::chrono::seconds(30)).has_value();
    if (!started) {
        // On this path the process object is dropped on return, so a peer that failed to start is
        // not listed as running.
        errors = name + " did not start: " + ReadFile(log);
        return false;
    }
    // If the peer was already listed, its earlier process goes only here, after the new one has
    // started; call Kill before starting a peer again on the same address.
    running_[peer] = std::move(process);
    return true;
}

void Peers::Kill(Peer peer)
{
    // Erasing the entry destroys the process object, which stops the peer. A peer that was not
    // started is left alone.
    running_.erase(peer);
}

void Peers::Pause(Peer peer)
{
    // The check for process 0 matters because kill with 0 would signal the test's whole process
    // group and stop the test itself. The signal must have been sent before the wait below, or
    // that wait could block.
    if (const auto found = running_.find(peer); found != running_.end() && found->second->Pid() != 0 &&
        ::kill(found->second->Pid(), SIGSTOP) == 0) {
        // The stop comes after kill has returned, once the peer is scheduled: until then it answers.
        int status = 0;
        ::waitpid(found->second->Pid(), &status, WUNTRACED);
    }
}

void Peers::Resume(Peer peer)
{
    if (const auto found = running_.find(peer); found != running_.end() && found->second->Pid() != 0) {
        ::kill(found->second->Pid(), SIGCONT);
    }
}

bool Peers::Running(Peer peer) const
{
    // A peer counts from a successful Start until Kill; the process itself is not asked.
    return running_.contains(peer);
}

std::string Peers::Package() const
{
    return ReadFile(work_ / "package");
}

int Peers::QuotePort() const
{
    // The lookup uses find because this method is const and must not insert a missing key. No
    // ports give 0, and text that is not a number makes stoi throw.
    const auto ports = settings_.find("VARSELEX_QUOTE_PORTS");
    const std::vector<std::string> each = Split(ports != settings_.end() ? ports->second : "", ';');
    return each.empty() ? 0 : std::stoi(each.front());
}

InstallFolder::InstallFolder(const fs::path& parent) : path_(parent / "VarselEX")
{
    const ProgramOutcome run = RunProgram(E2E_CMAKE, {"--install", E2E_BUILD_DIR, "--prefix", path_.string()}, parent);
    // An exit code of 0 is not enough: the program file must be there too.
    made_ = run.code == 0 && fs::exists(Program());
    report_ = run.output + run.errors;
    if (made_) {
        try {
            // The returned turn is held as long as this object lives. A throw here marks the
            // folder as not made and adds its message to cmake's output in the report.
            bondListTurn_ = norvane::tessel::test::MovePeersToFreePorts(path_);
        } catch (const std::runtime_error& error) {
            made_ = false;
            report_ += error.what();
        }
    }
}

Program::Program(const InstallFolder& folder, const fs::path& errors)
    : errors_(errors), process_({folder.Program().string()}, errors, folder.Path())
{
}

bool Program::Running() const
{
    if (process_.Pid() == 0) {
        return false;
    }
    // The state follows the parenthesised name: Z for a process that ended.
    const std::string stat = ReadFile("/proc/" + std::to_string(process_.Pid()) + "/stat");
    // The search runs from the end because the name may itself hold a parenthesis. In "812
    // (VarselEX) S 1" the state S stands two places after the last one. An empty text has none and
    // counts as not running.
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z';
}

// Defined here so that Walk.h needs just a forward declaration and not the Xlib test helpers.
struct Screen::Manager {
    explicit Manager(Display* display) : manager(display) {}
    win32::test::WindowManager manager;
};

// An empty reason_ is what Ready takes as success, so each failing step must leave a text in it.
// Callers ask Ready first: the other methods use session_ without checking it.
Screen::Screen()
{
    if (std::getenv("DISPLAY") == nullptr) {
        reason_ = "no display";
        return;
    }
    session_ = XSession::Open(reason_);
    if (session_) {
        // The manager works on the session's display. It is declared after session_ in the class
        // and so destroyed before it, while that display is still open.
        manager_ = std::make_unique<Manager>(session_->XDisplay());
        if (!manager_->manager.Running()) {
            reason_ = "the window manager does not run";
        }
    }
}

// This has to stand after the definition of Manager, since deleting it through the unique_ptr
// needs the complete type.
Screen::~Screen() = default;

bool Screen::Ready(std::string& reason) const
{
    reason = reason_;
    return reason_.empty();
}

int Screen::Width() const
{
    return DisplayWidth(session_->XDisplay(), DefaultScreen(session_->XDisplay()));
}

int Screen::Height() const
{
    return DisplayHeight(session_->XDisplay(), DefaultScreen(session_->XDisplay()));
}

std::optional<WindowPlace> Screen::WaitForWindow(const std::string& title, std::chrono::milliseconds limit) const
{
    return session_->WaitForWindow(title, limit);
}

fs::path Screen::Shot(const WindowPlace& place, const std::string& name) const
{
    const fs::path shots = fs::path(E2E_SHOTS);
    fs::create_directories(shots);
    const fs::path png = shots / (name + ".png");
    std::string error;
    return session_->Screenshot(place, png, error) ? png : fs::path();
}

void Screen::ClickIn(const WindowPlace& place, int x, int y) const
{
    // The session clicks in screen coordinates: the point (10, 20) of a window placed at (100, 50)
    // is clicked at (110, 70).
    session_->Click(place.x + x, place.y + y);
}

// The X server stores no clipboard text; the owner has to answer each request, hence the serving
// thread. The constructor uses the connection before that thread starts and the destructor after
// it has ended, so just the stop flag is shared between running threads and needs to be atomic.
struct ClipboardHolder::Impl {
    Display* display = nullptr;
    Window window = 0;
    bool holds = false;
    std::atomic<bool> stop{false};
    std::thread serving;

    Atom Intern(const char* name) const { return XInternAtom(display, name, False); }

    // Gives the requestor the text as UTF-8, or refuses any other form.
    void Answer(const XSelectionRequestEvent& request, const std::string& text) const
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // A reply with no property is how X refuses a request, and it stays so unless the text is
        // written below. Even a request for the list of available forms is refused.
        reply.xselection.property = None;
        if (request.target == Intern("UTF8_STRING") && request.property != None) {
            // The 8 is the width of one item in bits, so the length counts bytes.
            XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
            reply.xselection.property = request.property;
        }
        XSendEvent(display, request.requestor, False, 0, &reply);
        XFlush(display);
    }
};

ClipboardHolder::ClipboardHolder(const std::string& text) : impl_(std::make_unique<Impl>())
{
    impl_->display = XOpenDisplay(nullptr);
    // Without a display there is no thread and Holds stays false; the destructor checks for both.
    if (impl_->display == nullptr) {
        return;
    }
    // The window is not mapped; it exists to own the selection and receive the requests.
    impl_->window = XCreateSimpleWindow(impl_->display, DefaultRootWindow(impl_->display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(impl_->display, impl_->Intern("CLIPBOARD"), impl_->window, CurrentTime);
    // XSetSelectionOwner reports no result, so the owner is asked for again.
    impl_->holds = XGetSelectionOwner(impl_->display, impl_->Intern("CLIPBOARD")) == impl_->window;
    // The thread has its own copy of the text. The bare pointer to Impl stays valid because the
    // destructor joins the thread before Impl goes.
    impl_->serving = std::thread([impl = impl_.get(), text] {
        pollfd watched{ConnectionNumber(impl->display), POLLIN, 0};
        while (!impl->stop) {
            // Events already read into Xlib's queue no longer show on the socket, so the queue is
            // emptied before each poll.
            while (XPending(impl->display) > 0) {
                XEvent event;
                XNextEvent(impl->display, &event);
                if (event.type == SelectionRequest) {
                    impl->Answer(event.xselectionrequest, text);
                }
            }
            // The 50 ms limit bounds how long the thread can sleep before it sees the stop flag.
            poll(&watched, 1, 50);
        }
    });
}

ClipboardHolder::~ClipboardHolder()
{
    impl_->stop = true;
    if (impl_->serving.joinable()) {
        impl_->serving.join();
    }
    if (impl_->display != nullptr) {
        XCloseDisplay(impl_->display);
    }
}

bool ClipboardHolder::Holds() const
{
    return impl_->holds;
}

// The condition is asked at least once, even with a limit of zero, and once more after the last
// sleep. With a limit of 120 ms and a quick condition that stays false, it is asked at about 0,
// 50, 100 and 150 ms before the answer is false.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void StepClock::Step(const std::string& name)
{
    const auto now = std::chrono::steady_clock::now();
    // An empty name means that no step is under way, so the first call prints nothing.
    if (!name_.empty()) {
        std::printf("step %s: %.1f s\n", name_.c_str(), std::chrono::duration<double>(now - start_).count());
        std::fflush(stdout);
    }
    name_ = name;
    start_ = now;
}

StepClock::~StepClock()
{
    // Ends the last step, which no later call would print.
    Step("");
}

bool ConnectedTo(int port)
{
    // Lines of "sl local_address rem_address st ...", addresses as HEX_IP:HEX_PORT, state 01 established.
    std::istringstream lines(ReadFile("/proc/net/tcp"));
    std::string line;
    // The first line holds the column titles.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot;
        std::string local;
        std::string remote;
        std::string state;
        fields >> slot >> local >> remote >> state;
        const std::size_t colon = remote.find(':');
        if (state == "01" && colon != std::string::npos && remote.substr(0, colon) == "0100007F" &&
            std::stoi(remote.substr(colon + 1), nullptr, 16) == port) {
            return true;
        }
    }
    return false;
}

fs::path TodaysLog(const fs::path& folder)
{
    // The name follows the local date at the time of the call, so a run across midnight gets
    // another path. Whether the file exists is not checked.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    return folder / "Resources" / "log" / (std::string("default_") + date);
}

std::vector<fs::path> FilesHolding(const fs::path& folder, const std::string& text)
{
    std::vector<std::string> forms{text};
    for (const char* encoding : {"GBK", "UTF-16LE"}) {
        const std::string form = Encoded(text, encoding);
        // A form that equals the UTF-8 bytes is not searched twice: plain ASCII is the same in
        // GBK, which leaves UTF-8 and UTF-16LE. A text that GBK cannot express is skipped in that
        // form.
        if (!form.empty() && form != text) {
            forms.push_back(form);
        }
    }
    std::size_t longest = 0;
    for (const std::string& form : forms) {
        longest = std::max(longest, form.size());
    }
    // The files (libraries and a crash's core file among them) are read in blocks, each with the end of the
    // block before it, so that a text across two blocks is found too.
    std::vector<fs::path> holding;
    std::vector<char> block(1 << 20);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        std::string window;
        bool found = false;
        while (!found && file) {
            // The last read of a file usually comes up short and sets the stream's fail state. Its
            // bytes are still appended by gcount and searched before the loop ends.
            file.read(block.data(), static_cast<std::streamsize>(block.size()));
            window.append(block.data(), static_cast<std::size_t>(file.gcount()));
            for (const std::string& form : forms) {
                const std::boyer_moore_horspool_searcher searcher(form.begin(), form.end());
                found = found || std::search(window.begin(), window.end(), searcher) != window.end();
            }
            // Keeps as many bytes as the longest form has. If that is 10 and 4 bytes of a match
            // end this block, they are still in the window when the other 6 arrive.
            window.erase(0, window.size() > longest ? window.size() - longest : 0);
        }
        if (found) {
            holding.push_back(entry.path());
        }
    }
    return holding;
}

}  // namespace varselex::e2e
