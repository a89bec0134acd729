/*
 * Rewrites a program folder's settings so that its peers are looked for on chosen local ports.
 * EditConfiguration is the way into the encrypted JSON: it decrypts to a plain file, runs the
 * caller's edit on the parsed tree and encrypts the result, and the other two public functions
 * hand it lambdas built on SetQuotePorts. MovePeersToFreePorts reads its settings file and takes
 * the turn at the bond-list port before it changes anything. It then writes the JSON, usercfg.ini
 * and the env file in that order, the last one repeating the ports given to the other two.
 */
#include "varselex/testing/QuotePorts.h"

#include "backendthird/FileEncrypter.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/LoopbackPorts.h"

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

namespace norvane::tessel::test {

namespace {

namespace fs = std::filesystem;

// Points the first servers of the list at the ports, in order.
void SetQuotePorts(Json& config, const std::vector<int>& ports)
{
    const std::shared_ptr<Json> servers = config.Get(L"/Servers/0/server");
    // Servers past the last port keep the port they have. A list that is too short throws after
    // earlier servers were changed, but only in memory: EditConfiguration writes nothing back once
    // its edit has thrown.
    for (std::size_t index = 0; index < ports.size(); ++index) {
        const std::shared_ptr<Json> server = servers ? servers->Get(static_cast<int>(index)) : nullptr;
        if (server == nullptr) {
            throw std::runtime_error("config.json has fewer than " + std::to_string(ports.size()) + " quote servers");
        }
        server->Set(L"/port", std::to_wstring(ports[index]));
    }
}

// The file with the value of each line "KEY=..." whose key the map holds put in place of what followed
// the '='; throws when a key is not found.
void ReplaceSettings(const fs::path& file, const std::map<std::string, std::string>& values)
{
    std::istringstream lines(ReadFile(file));
    std::string text;
    std::size_t replaced = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        // A line without '=' passes through unchanged, as does one whose key, compared exactly and
        // with any spaces before the '=', is not in the map.
        const auto value = equals == std::string::npos ? values.end() : values.find(line.substr(0, equals));
        if (value != values.end()) {
            line = value->first + "=" + value->second;
            ++replaced;
        }
        text += line + "\n";
    }
    // Counts lines, not distinct keys, so the check relies on each key standing on one line. It
    // comes before the write: a missing key leaves the file as it was.
    if (replaced != values.size()) {
        throw std::runtime_error(file.string() + " lacks a setting of the peers' addresses");
    }
    WriteFile(file, text);
}

std::string Quoted(const std::string& value)
{
    return "'" + value + "'";
}

}  // namespace

void EditConfiguration(const fs::path& resources, const std::function<void(Json& config)>& edit)
{
    const fs::path encrypted = resources / "config" / "configen.json";
    const fs::path plain = resources / "config" / "config.json";
    if (!fs::exists(encrypted)) {
        throw std::runtime_error("no configuration at " + encrypted.string());
    }
    const std::shared_ptr<FileEncryptHelper> cipher = FileEncryptHelper::GetInstance();
    cipher->DecryptFile(encrypted.string(), plain.string());
    // The plain file goes in every case: encrypting it removes it.
    try {
        const std::shared_ptr<Json> config = Json::Parse(Utility::ConvertString(ReadFile(plain)));
        if (config == nullptr) {
            throw std::runtime_error(encrypted.string() + " holds no JSON");
        }
        // An edit that throws reaches the catch below before EncryptFile has run, so the encrypted
        // file still holds the old configuration.
        edit(*config);
        WriteFile(plain, Utility::ConvertString(config->Stringify(true)));
        cipher->EncryptFile(plain.string(), encrypted.string());
    } catch (...) {
        fs::remove(plain);
        throw;
    }
}

void UseQuotePorts(const TempProgramFolder& program, const std::vector<int>& ports)
{
    EditConfiguration(program.Resources(), [&ports](Json& config) { SetQuotePorts(config, ports); });
}

std::unique_ptr<PortTurn> MovePeersToFreePorts(const fs::path& installFolder, std::chrono::milliseconds wait)
{
    const fs::path settings = installFolder / "varselex-peers.env";
    std::smatch quotes;
    std::smatch bondList;
    // The match results keep iterators into this string, so it has to outlive both of them.
    const std::string text = ReadFile(settings);
    if (!std::regex_search(text, quotes, std::regex("VARSELEX_QUOTE_PORTS='([0-9;]+)'")) ||
        !std::regex_search(text, bondList, std::regex("VARSELEX_BOND_LIST_HOST='[^:']*:([0-9]+)'"))) {
        throw std::runtime_error(settings.string() + " names no quote ports or no bond-list service");
    }
    // Taken before the first write, so a turn that does not come leaves the folder unchanged.
    auto turn = std::make_unique<PortTurn>(std::stoi(bondList[1]), wait);
    if (!turn->Held()) {
        throw std::runtime_error("the bond-list service's port " + bondList[1].str() + " stayed another test's for " +
                                 std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) + " s");
    }
    const std::string listed = quotes[1];
    // One more than the separators: "7301;7302;7303" has two and gives three ports.
    const std::size_t quoteCount = static_cast<std::size_t>(std::count(listed.begin(), listed.end(), ';')) + 1;
    const std::vector<int> quotePorts = FreeLoopbackPorts(quoteCount, true);
    const std::vector<int> others = FreeLoopbackPorts(3);
    const std::string login = "127.0.0.1:" + std::to_string(others[0]);
    const std::string update = std::to_string(others[1]);
    const std::string ftp = std::to_string(others[2]);

    EditConfiguration(installFolder / "Resources", [&](Json& config) {
        SetQuotePorts(config, quotePorts);
        const std::shared_ptr<Json> service = config.Get(L"/auto-update/0");
        if (service == nullptr) {
            throw std::runtime_error("config.json names no update service");
        }
        service->Set(L"/update_port", Utility::ConvertString(update));
    });
    ReplaceSettings(installFolder / "Resources" / "config" / "usercfg.ini", {{"serverIP", login}});
    std::string joined;
    for (const int port : quotePorts) {
        joined += (joined.empty() ? "" : ";") + std::to_string(port);
    }
    // The single quotes are part of the pattern searched for at the top, so a folder once moved
    // can be moved again.
    ReplaceSettings(settings, {{"VARSELEX_QUOTE_PORTS", Quoted(joined)},
                               {"VARSELEX_LOGIN_SERVER", Quoted(login)},
                               {"VARSELEX_UPDATE_PORT", Quoted(update)},
                               {"VARSELEX_FTP_PORT", Quoted(ftp)}});
    return turn;
}

}  // namespace norvane::tessel::test
