// Seeds of login-config: usercfg.ini files as the SDK's folder holds them.

#include <SeedWriter.h>

int main(int argc, char** argv) {
    return kestu::fuzz::writeSeeds(
        argc, argv,
        {
            {"one-server", "[Global]\nserverIP=127.0.0.1:9521\n"},
            {"switching", "[Global]\r\nserverIP=  a:10.0.0.1:7001;b:10.0.0.2:7002;;  \r\nswitchDornservice=2\r\n"},
            {"client-section", "[Global]\nserverIP=x\n[client_dornservice]\naddress=a:127.0.0.1:9001\ntls=1\ncert=../c\n"},
            {"empty", ""},
            {"gbk", "; \xC5\xE4\xD6\xC3\n[Global]\nserverIP=\xC1\xAC:[::1]:1\n"},
        });
}
