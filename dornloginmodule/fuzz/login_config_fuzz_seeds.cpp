// Seeds of login-config: usercfg.ini files as the SDK's folder holds them, and proxy settings
// files, one with a password sealed under the target's key.

#include "ProxySettingsKey.h"

#include <SeedWriter.h>

#include <unistd.h>

int main(int argc, char** argv) {
    const std::filesystem::path keyFolder =
        std::filesystem::temp_directory_path() / ("login-config-seeds-" + std::to_string(getpid()));
    Dorn_SDK::fuzz::useFixedProtectKey(keyFolder);
    const std::string sealed = win32::Protect("proxy secret").value_or("");
    std::filesystem::remove_all(keyFolder);
    return kestu::fuzz::writeSeeds(
        argc, argv,
        {
            {"one-server", "[Global]\nserverIP=127.0.0.1:9521\n"},
            {"switching", "[Global]\r\nserverIP=  a:10.0.0.1:7001;b:10.0.0.2:7002;;  \r\nswitchDornservice=2\r\n"},
            {"client-section", "[Global]\nserverIP=x\n[client_dornservice]\naddress=a:127.0.0.1:9001\ntls=1\ncert=../c\n"},
            {"empty", ""},
            {"gbk", "; \xC5\xE4\xD6\xC3\n[Global]\nserverIP=\xC1\xAC:[::1]:1\n"},
            {"proxy-sealed", "[proxy]\ntype=1\nip=10.0.0.1\nport=3128\nneed_check=1\nusername=u\npassword=" + sealed + "\n"},
            {"proxy-clear", "[proxy]\nport=x\npassword=clear text\n[Global]\nserverIP=127.0.0.1:1\n"},
        });
}
