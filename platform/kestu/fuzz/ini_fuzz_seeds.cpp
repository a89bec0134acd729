// Seeds of standins-ini: the configuration files of the login SDK and their odd forms.

#include "SeedWriter.h"

int main(int argc, char** argv) {
    return kestu::fuzz::writeSeeds(argc, argv, {
        {"usercfg.ini", "[Global]\nserverIP=a:127.0.0.1:5000;b:127.0.0.1:5001\nswitchDornservice=1\n"},
        {"proxy.ini", "[proxy]\ntype=1\nip=10.0.0.1\nport=8080\nneed_check=1\nusername=u\npassword=p\n"},
        {"crlf.ini", "; comment\r\n[Global]\r\n serverIP = 127.0.0.1:5000 \r\n\r\n[client_dornservice]\r\ntls=1\r\n"},
        {"odd.ini", "key=before\n[ spaced ]\n[unclosed\n=novalue\n#x=1\nk=v=w\n[Global]\nserverIP=\xC1\xAC\n"},
        {"empty.ini", ""},
    });
}
