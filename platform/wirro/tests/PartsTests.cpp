// The small parts of the library: addresses, the engine's configuration, the traffic counts,
// the parameter builder and its package.

#include <wirro/Address.h>
#include <wirro/RPCEngine.h>
#include <wirro/RPCParamBuilder.h>

#include "TempFolder.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using kestu::testing::TempFolder;

// The text is read from its end: the last part is the port, the one before it the host, and
// anything further left is a tag that is dropped. Square brackets keep the colons of an IPv6 host
// together, but they have to open a part, so "tag:[::1]:9001" is an address and "x[::1]:9001" is
// not.
TEST(Addresses, TakeTheLastTwoParts) {
    struct Case {
        const char* text;
        const char* host;  // null: no address
        unsigned short port;
    };
    const Case cases[] = {
        {"127.0.0.1:9001", "127.0.0.1", 9001},
        {"a:127.0.0.1:9001", "127.0.0.1", 9001},
        {"x:y:10.1.2.3:65535", "10.1.2.3", 65535},
        {"[::1]:9001", "::1", 9001},
        {"tag:[::1]:9001", "::1", 9001},
        {"host.example:443", "host.example", 443},
        {"127.0.0.1", nullptr, 0},
        {"127.0.0.1:", nullptr, 0},
        {":9001", nullptr, 0},
        {"a::9001", nullptr, 0},
        {"127.0.0.1:0", nullptr, 0},
        {"127.0.0.1:65536", nullptr, 0},
        {"127.0.0.1:90x1", nullptr, 0},
        {"x[::1]:9001", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<wirro::Endpoint> endpoint = wirro::parseAddress(c.text);
        // Stops the whole test at the first mismatch, so the rows after it are not tried.
        ASSERT_EQ(endpoint.has_value(), c.host != nullptr);
        if (endpoint) {
            EXPECT_EQ(endpoint->host, c.host);
            EXPECT_EQ(endpoint->port, c.port);
        }
    }
    // Port 0 is refused by default, as in the table, and accepted only when the second argument is
    // true.
    EXPECT_EQ(wirro::parseAddress("127.0.0.1:0", true)->port, 0);
    // text() leaves out the tag and puts the brackets back around an IPv6 host, so its result can
    // be parsed again.
    EXPECT_EQ(wirro::parseAddress("t:[::1]:5")->text(), "[::1]:5");
    EXPECT_EQ(wirro::parseAddress("t:127.0.0.1:5")->text(), "127.0.0.1:5");
}

TEST(Addresses, LoopbackHosts) {
    for (const char* host : {"127.0.0.1", "127.255.0.9", "::1", "::ffff:127.0.0.1", "localhost"}) {
        EXPECT_TRUE(wirro::isLoopbackHost(host)) << host;
    }
    for (const char* host : {"128.0.0.1", "192.0.2.1", "::2", "::ffff:10.0.0.1", "localhost.example", "", "0.0.0.0"}) {
        EXPECT_FALSE(wirro::isLoopbackHost(host)) << host;
    }
}

TEST(Engine, ReadsTheClientSectionsOfItsConfiguration) {
    const TempFolder folder;
    // One section out of four becomes a client: "client_bare" has no address, and "Global" and
    // "other" lack the "client_" prefix.
    const std::string path = folder.write("cfg/usercfg.ini",
                                          "[Global]\nserverIP=127.0.0.1:1\n"
                                          "[client_dornservice]\naddress=a:127.0.0.1:9001\ntls=1\ncert=../data/server.crt\n"
                                          "[client_bare]\ntls=1\n"
                                          "[other]\naddress=127.0.0.1:2\n");
    const auto configuration = boost::make_shared<kestu::Configuration>(path);
    configuration->load();
    wirro::RPCEngine* const engine = wirro::RPCEngine::instance();
    EXPECT_EQ(engine, kestu::CSingletonT<wirro::RPCEngine>::instance());
    engine->init(configuration);

    const wirro::RPCConfig config = engine->config();
    ASSERT_EQ(config.clients.size(), 1u);
    const wirro::RPCClientConfig& client = config.clients.at("client_dornservice");
    // The map keeps the full section name as its key, while the service type is what follows
    // "client_".
    EXPECT_EQ(client.serviceType, "dornservice");
    // Address and certificate path are kept as written; the tag is dropped only when a client is
    // made from them.
    EXPECT_EQ(client.serverAddress, "a:127.0.0.1:9001");
    EXPECT_EQ(client.certificateFile, "../data/server.crt");
    EXPECT_EQ(client.tls, wirro::TlsMode::On);

    // Creating a client does not connect it: the remote address is known from the configuration,
    // while the local one stays empty.
    const boost::shared_ptr<wirro::RPCClient> made = engine->createClientByConfig("tradeserver", client);
    EXPECT_EQ(made->remoteAddress(), "127.0.0.1:9001");
    EXPECT_FALSE(made->isConnected());
    EXPECT_EQ(made->localAddress(), "");

    // A null configuration clears the clients. The engine is one instance for the whole process,
    // so without this later tests would still see this section.
    engine->init(nullptr);
    EXPECT_TRUE(engine->config().clients.empty());
}

TEST(Engine, CountsTrafficByName) {
    const boost::shared_ptr<wirro::CTrafficWatch> watch = wirro::RPCEngine::instance()->trafficWatch();
    EXPECT_EQ(watch, wirro::RPCEngine::instance()->trafficWatch());
    // The watch is shared by the process and may hold counts from an earlier run of this test, so
    // the checks are relative to this value.
    const long long before = watch->entry("PartsTests").count;
    watch->watch("PartsTests", 10);
    watch->watch("PartsTests", 2.5);
    EXPECT_EQ(watch->entry("PartsTests").count, before + 2);
    // 10 and 2.5 add up to 12.5; earlier traffic under the same name can only raise the sum.
    EXPECT_GE(watch->entry("PartsTests").bytes, 12.5);
    EXPECT_EQ(watch->entry("never").count, 0);
    EXPECT_EQ(watch->entries().count("PartsTests"), 1u);
}

TEST(ParamBuilder, BuildsTheCommonDocumentIntoItsPackage) {
    wirro::RPCCommonParamBuilder builder;
    EXPECT_EQ(builder.param(), nullptr) << "no param before the function";
    builder.setFunction("getUserInfo");
    bson::BSONObjBuilder* const param = builder.param();
    ASSERT_NE(param, nullptr);
    // Asking again returns the same builder instead of opening a second "param".
    EXPECT_EQ(builder.param(), param);
    param->append("user", "u");
    // The caller ends the inner document before finish() ends the outer one.
    param->done();
    builder.finish();
    // A repeated finish() has to leave the document as it is.
    builder.finish();
    const bson::BSONObj expected = BSON("function" << "getUserInfo" << "param" << BSON("user" << "u"));
    EXPECT_EQ(builder.getObj().toString(), expected.toString());
    EXPECT_EQ(builder.getAlloc().document().toString(), expected.toString());

    wirro::RPCCommonParamBuilder empty;
    empty.setFunction("f");
    empty.finish();
    // As param() was never called, the document has no "param" field at all, not even an empty
    // one.
    EXPECT_EQ(empty.getObj().toString(), BSON("function" << "f").toString());
    EXPECT_TRUE(wirro::NetPackageAlloc::defaultInstance().document().isEmpty());
    EXPECT_EQ(&wirro::NetPackageAlloc::defaultInstance(), &wirro::NetPackageAlloc::defaultInstance());
}

}  // namespace
