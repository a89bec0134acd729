// dornsim-server run as a command, as the program's run script runs it.

#include "LoginRequests.h"

#include <wirro/sim/PinPicture.h>
#include <wirro/testing/GreyImage.h>
#include <wirro/testing/KeyMaterial.h>
#include <wirro/testing/ServerProcess.h>

#include <cstdlib>

#include <sys/wait.h>

namespace {

using namespace wirro;
using namespace wirro::testing;
using kestu::testing::TempFolder;
using wirro::sim::PinPicture;

// Each test starts the real server program as a child process and talks to it in two ways: as a
// client over the RPC port, and through ask, which puts a question on the control channel that
// --control opens.
class DornSimCommand : public ClientTest {
protected:
    // The key pair is a member with an initializer, so it exists before SetUp writes its public
    // half to the file that the server is given.
    void SetUp() override {
        ClientTest::SetUp();
        m_users = writeUsersFile(m_folder);
        m_publicKey = m_folder.write("public.pem", m_keys.publicPem);
    }

    // Port 0 lets the system choose a free port, which the process object then reports, so
    // parallel runs do not collide. The caller must keep the returned process for as long as it
    // uses m_client.
    std::unique_ptr<ServerProcess> run(std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments{"--listen", "127.0.0.1:0", "--users", m_users, "--public-key", m_publicKey,
                                           "--control"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto process = std::make_unique<ServerProcess>(dornsimServerProgram(), arguments);
        m_client = clientOf(addressOf(process->port()));
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(connect(*m_client, m_connected));
        return process;
    }

    // The picture, checked as the login window takes it: a PNG of at most 1024 bytes with ink in
    // each digit's cell.
    std::string picture() {
        const std::string png =
            pictureOf(m_client->request("proxy", envelope("getIdentifyingCode", BSON("client_id" << 12))));
        EXPECT_LE(png.size(), PinPicture::maxBytes);
        const std::optional<GreyImage> image = GreyImage::fromPng(png);
        EXPECT_TRUE(image);
        if (image) {
            // Each digit has its own strip of the picture; cell 2, for example, spans 2 *
            // cellWidth to 3 * cellWidth. Counting dark pixels per strip catches a single missing
            // digit that a count over the whole picture would hide.
            for (int cell = 0; cell < 4; ++cell) {
                EXPECT_GT(image->darkIn(cell * PinPicture::cellWidth, 0, (cell + 1) * PinPicture::cellWidth, image->height),
                          20)
                    << "cell " << cell;
            }
        }
        return png;
    }

    // Gives the result code, and through the optional pointer whether the reply carried a reason;
    // null means that the caller does not care.
    int loginResult(const LoginFields& fields, bool* hasReason = nullptr) {
        const bson::BSONObj reply = m_client->request("proxy", loginRequest(fields));
        if (hasReason) {
            *hasReason = reply.hasField("reason");
        }
        return reply["result"].Int();
    }

    TempFolder m_folder;
    KeyPair m_keys = makeRsaKeyPair();
    std::string m_users;
    std::string m_publicKey;
    CallbackLog m_connected;
    boost::shared_ptr<RPCClient> m_client;
};

TEST_F(DornSimCommand, AFixedCodeIsOnEveryPicture) {
    const std::unique_ptr<ServerProcess> server = run({"--pin-code", "4711"});
    // Two rounds, because a code given on the command line must also hold for the second picture
    // and not be replaced by a random one.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(digitsOf(picture()), "4711");
        EXPECT_EQ(server->ask("pin"), "pin 4711");
    }
    m_client.reset();
    EXPECT_EQ(server->finish(), 0) << "the end of its input stops it";
}

TEST_F(DornSimCommand, EachPictureShowsTheCodeItRemembers) {
    const std::unique_ptr<ServerProcess> server = run();
    for (int round = 0; round < 2; ++round) {
        const std::string png = picture();
        const std::string answer = server->ask("pin");
        // The answer is "pin " and four digits, 8 characters in all, so substr(4) is the code.
        ASSERT_EQ(answer.size(), 8u) << answer;
        EXPECT_EQ(digitsOf(png), answer.substr(4));
    }
}

// The server has the public key here, so the signature made with the matching private key is
// checked along with the password. The codes are 0 for success, 8 for a wrong password, 1 for an
// unknown user and 110 for a wrong picture code.
TEST_F(DornSimCommand, LoginsAreDecidedByTheUsersSignatureAndCode) {
    const std::unique_ptr<ServerProcess> server = run();
    LoginFields good = loginOf("alice", "secret");
    good.privateKeyPem = m_keys.privatePem;
    const bson::BSONObj reply = m_client->request("proxy", loginRequest(good));
    EXPECT_EQ(reply["result"].Int(), 0);
    EXPECT_EQ(reply["module_auth"].String(), "mdl_auth,mdl_auth_login_lanchuan_client");
    EXPECT_EQ(reply["useLevel2"].Int(), 1);
    EXPECT_FALSE(reply["token"].String().empty());

    LoginFields wrongPassword = good;
    wrongPassword.password = "guess";
    EXPECT_EQ(loginResult(wrongPassword), 8);
    LoginFields unknown = good;
    unknown.user = "mallory";
    // Starts as true so that the check below proves loginResult has written it.
    bool hasReason = true;
    EXPECT_EQ(loginResult(unknown, &hasReason), 1);
    EXPECT_FALSE(hasReason);

    // A code comes into force with a picture, so one is requested before the code is asked for and
    // tested.
    picture();
    const std::string code = server->ask("pin").substr(4);
    LoginFields wrongCode = good;
    wrongCode.pinCode = code == "0000" ? "1111" : "0000";
    EXPECT_EQ(loginResult(wrongCode), 110);
    LoginFields rightCode = good;
    rightCode.pinCode = code;
    EXPECT_EQ(loginResult(rightCode), 0);
}

// Exit code 2 stands for a command line that is incomplete or inconsistent, and 1 for arguments
// that are well formed but that the server cannot start with.
TEST_F(DornSimCommand, BadArgumentsStopItWithAMessage) {
    const std::string program = dornsimServerProgram();
    struct Case {
        const char* name;
        std::string arguments;
        int code;
    };
    const Case cases[] = {
        {"no users file", "--listen 127.0.0.1:0", 2},
        {"a certificate without its key", "--listen 127.0.0.1:0 --users " + m_users + " --tls-cert x.crt", 2},
        {"a users file that is not there", "--listen 127.0.0.1:0 --users /nonexistent/users.ini", 1},
        {"an address that is not loopback", "--listen 0.0.0.0:0 --users " + m_users, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // std::system returns a wait status and not the exit code, hence the macros; WIFEXITED
        // also rules out a death by signal.
        const int status = std::system((program + " " + c.arguments + " >/dev/null 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code);
    }
}

TEST_F(DornSimCommand, SignaturesRequiredWithoutAKeyStopItSayingWhy) {
    // A server that starts anyway would run until it is stopped.
    const std::string users = m_folder.write("signed.ini", "[users]\n[server]\nrequire_signature = 1\n");
    const std::string errors = (m_folder.path() / "errors.txt").string();
    // timeout ends a server that did start and then exits with 124 itself, which the check for 1
    // reports as a failure. The error stream goes to a file so that the message can be read
    // afterwards.
    const int status =
        std::system(("timeout 30 " + dornsimServerProgram() + " --listen 127.0.0.1:0 --users " + users + " >/dev/null 2>" + errors).c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = TempFolder::read(errors);
    EXPECT_NE(said.find("require_signature = 1 needs a public key"), std::string::npos) << said;
}

}  // namespace
