/*
 * Checks which connections to simulated RPC servers succeed and which error code and text each
 * refused one reports. The fixture writes certificates, a key and a configuration file to a
 * temporary folder and gives the loaded configuration to the engine. Tests then start a TLS or
 * plain server on loopback and dial it with clients made by service type or straight from an
 * address and a mode. Configuration and timing belong to the shared engine, so they are set before
 * the clients that rely on them are made.
 */
#include "ClientFixture.h"

#include "TempFolder.h"

#include <wirro/testing/KeyMaterial.h>

#include <kestu/RQError.h>

#include <boost/make_shared.hpp>

namespace {

using namespace wirro;
using namespace wirro::testing;
using kestu::testing::TempFolder;

// A configuration folder cfg/ whose usercfg.ini asks for TLS on loopback for the service type
// "tlstest", and the server's certificate and key in data/ beside it.
class Tls : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // The certificate and key must come from one call, because each call makes a new RSA key
        // and the pair would not match otherwise.
        const Certificate certificate = makeLoopbackCertificate();
        m_certificate = m_folder.write("data/server.crt", certificate.certificatePem);
        m_key = m_folder.write("data/server.key", certificate.keyPem);
        // Same names and validity as the server's certificate but another key, so a failure with
        // it comes from trust and not from a wrong host name or date.
        m_folder.write("data/other.crt", makeLoopbackCertificate().certificatePem);
        // The file lies in cfg/, so the relative path ../data/server.crt used by the tests leads
        // to data/server.crt.
        const auto configuration =
            boost::make_shared<kestu::Configuration>(m_folder.write("cfg/usercfg.ini", "[client_tlstest]\ntls=1\n"));
        configuration->load();
        RPCEngine::instance()->init(configuration);
    }

    std::unique_ptr<sim::RpcServer> serveTls() const {
        sim::RpcServerOptions options;
        options.tlsCertificateFile = m_certificate;
        options.tlsKeyFile = m_key;
        return serve(options);
    }

    // The config names no TLS mode: the service type selects the section client_tlstest, and its
    // tls=1 turns encryption on.
    static boost::shared_ptr<RPCClient> tlsClientOf(unsigned short port, const std::string& certificate) {
        RPCClientConfig config;
        config.serviceType = "tlstest";
        config.serverAddress = "127.0.0.1:" + std::to_string(port);
        config.certificateFile = certificate;
        return RPCEngine::instance()->createClientByConfig("tls", config);
    }

    TempFolder m_folder;
    std::string m_certificate;
    std::string m_key;
};

TEST_F(Tls, AConnectionVerifiesTheServersCertificate) {
    const std::unique_ptr<sim::RpcServer> server = serveTls();
    ASSERT_TRUE(server->isTls());
    CallbackLog log;
    const boost::shared_ptr<RPCClient> client = tlsClientOf(server->port(), "../data/server.crt");
    ASSERT_TRUE(connect(*client, log)) << errorText(log.calls()[0].error);
    // The echoed 1 shows that requests and replies pass over the encrypted connection, not just
    // that the handshake ended.
    EXPECT_EQ(client->request("echo", BSON("n" << 1))["echo"]["n"].Int(), 1);
}

TEST_F(Tls, AConnectionThatCannotBeVerifiedFails) {
    const std::unique_ptr<sim::RpcServer> tlsServer = serveTls();
    const std::unique_ptr<sim::RpcServer> plainServer = serve();
    struct Case {
        const char* name;
        boost::shared_ptr<RPCClient> client;
        const char* text;
    };
    // The clients are declared after both servers and so are destroyed before them. The plain
    // client dials loopback, where unencrypted TCP is allowed, so its failure comes from the TLS
    // server and not from the address rule tested below.
    const Case cases[] = {
        {"another certificate", tlsClientOf(tlsServer->port(), "../data/other.crt"), "加密连接失败，服务器证书未通过验证"},
        {"no certificate file", tlsClientOf(tlsServer->port(), "../data/none.crt"), "服务器证书文件无法读取"},
        {"a plain server", tlsClientOf(plainServer->port(), "../data/server.crt"), "加密连接失败，服务器证书未通过验证"},
        {"a plain client", clientOf(addressOf(tlsServer->port()), TlsMode::Off), "连接服务器失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallbackLog log;
        EXPECT_FALSE(connect(*c.client, log));
        // The four causes share one code, so only the text tells an unreadable file from a failed
        // verification or a failed connection.
        EXPECT_EQ(errorCode(log.calls()[0].error), kestu::RQError::ConnectFailed);
        EXPECT_EQ(errorText(log.calls()[0].error), c.text);
    }
}

TEST_F(Tls, ARelativeCertificateNeedsAConfigurationFolder) {
    const std::unique_ptr<sim::RpcServer> server = serveTls();
    // Without a configuration there is no folder to resolve a relative path against, although the
    // certificate is still on disk.
    RPCEngine::instance()->init(nullptr);
    CallbackLog log;
    EXPECT_FALSE(connect(*clientOf(addressOf(server->port()), TlsMode::On, "../data/server.crt"), log));
    EXPECT_EQ(errorText(log.calls()[0].error), "服务器证书文件无法读取");
    // The same certificate, named by the path m_folder returned, connects, which pins the failure
    // above on the relative path.
    CallbackLog absolute;
    EXPECT_TRUE(connect(*clientOf(addressOf(server->port()), TlsMode::On, m_certificate), absolute));
}

TEST_F(Tls, PlainTcpToAnAddressThatIsNotLoopbackIsRefusedWithoutDialling) {
    RPCTiming timing = RPCEngine::instance()->timing();
    // Longer than the 5 s bound at the end, so even one dial left waiting would break that bound.
    timing.connectTimeout = 10s;
    RPCEngine::instance()->setTiming(timing);
    const auto started = std::chrono::steady_clock::now();
    // The hosts are from ranges reserved for documentation, where no answer is to be expected. The
    // spellings cover plain IPv4, IPv4 with a prefix and bracketed IPv6.
    for (const char* address : {"192.0.2.10:9001", "a:192.0.2.10:9001", "[2001:db8::1]:9001"}) {
        SCOPED_TRACE(address);
        CallbackLog log;
        EXPECT_FALSE(connect(*clientOf(address, TlsMode::Off), log));
        EXPECT_EQ(errorCode(log.calls()[0].error), kestu::RQError::ConnectFailed);
        EXPECT_EQ(errorText(log.calls()[0].error), "非本机地址必须使用加密连接");
    }
    // Without a certificate file the TLS that such an address needs fails before dialling too.
    CallbackLog log;
    EXPECT_FALSE(connect(*clientOf("192.0.2.10:9001"), log));
    EXPECT_EQ(errorText(log.calls()[0].error), "服务器证书文件无法读取");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "a dial would have waited for its time-out";
}

}  // namespace
