/*
 * Shows the route table element alone on a small page and gives it real loopback ports to probe,
 * one that listens and one that refuses. RouteServers finds both ports and writes them into the
 * fake market backend, and RouteTablePage does this in its constructor, before the page is loaded.
 * The row helpers go through OnTable, which enters the element's shadow content, and copy their
 * results out. StorageOnDisk stands apart and reads back what a program folder has saved.
 */
#include "varselex/login/tests/RoutePage.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/LocalStorageFormat.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace norvane::tessel::test {

namespace {

// The first port a process may bind without special rights.
constexpr int kFirstPort = 1024;
constexpr int kLastPort = 9999;

// A socket bound to the loopback port; -1 when the port is taken.
int BindLoopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // bind is tried only when the socket exists, and a socket that could not be bound is closed,
    // so a long search leaks no descriptors.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

// Test programs running side by side start their searches at different ports.
int SearchStart()
{
    // The remainder is 0 to 8874, so the start lies between 1024 and 9898. Process 100 gives 13100
    // % 8875 = 4225 and starts at 5249; process 101 starts 131 ports further on.
    return kFirstPort + static_cast<int>(getpid() * 131 % (kLastPort - kFirstPort - 100));
}

}  // namespace

FourDigitListener::FourDigitListener()
{
    // The search ends at 9899, which leaves a hundred four-digit ports above the listener for the
    // closed one. When it finds nothing, the socket stays -1 and the port 0.
    for (int port = SearchStart(); port <= kLastPort - 100; ++port) {
        const int fd = BindLoopback(port);
        if (fd >= 0 && listen(fd, 128) == 0) {
            socket_ = fd;
            port_ = port;
            return;
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    ADD_FAILURE() << "no free four-digit loopback port to listen on";
}

FourDigitListener::~FourDigitListener()
{
    if (socket_ >= 0) {
        close(socket_);
    }
}

std::map<std::wstring, std::wstring> StorageOnDisk(const TempProgramFolder& program)
{
    // Decryption writes to a file, so the plain text goes into a scratch folder that must outlive
    // the reading below.
    const TempFolder scratch;
    const std::string plain = (scratch.Path() / "local-storage").string();
    FileEncryptHelper::GetInstance()->DecryptFile(program.File("/local-storage-gen").string(), plain);
    dataservice::StorageMap pairs;
    dataservice::DecodeLocalStorage(ReadFile(plain), pairs);
    return {pairs.begin(), pairs.end()};
}

int ClosedFourDigitPort(int above)
{
    // A successful bind shows that the port is free. The socket never listens and is closed at
    // once, so a connection there is refused.
    for (int port = above + 1; port <= kLastPort; ++port) {
        const int fd = BindLoopback(port);
        if (fd >= 0) {
            close(fd);
            return port;
        }
    }
    ADD_FAILURE() << "no free four-digit loopback port above " << above;
    return 0;
}

// Relies on listener being declared before closedPort: members are initialised in that order, and
// the search needs the listener's port.
RouteServers::RouteServers() : closedPort(ClosedFourDigitPort(listener.Port())) {}

std::string RouteServers::Address(int port)
{
    return "127.0.0.1:" + std::to_string(port);
}

void RouteServers::Install(FakeMarketBackend& market) const
{
    market.SetAvailableServerList({
        {"SH_L2", {Entry(listener.Port(), "沪一"), Entry(closedPort, "沪二")}},
        {"SZ_L2", {Entry(listener.Port(), "深一"), Entry(closedPort, "深二")}},
    });
    market.SetConnectionStatus({{"0_SH_L2", Address(listener.Port()) + "_"}, {"0_SZ_L2", Address(listener.Port()) + "_"}});
}

RouteTablePage::RouteTablePage(bool pixels) : harness(PageHarness::Settings{682, 452, pixels})
{
    servers.Install(*backends.market);
    factory->AddElement(L"login-route-table", &LoginRouteTable::CreateInstance);
    harness.RegisterObjectFactory(factory);
}

// program is declared after harness and so is destroyed before it. Closing in the body comes ahead
// of both, while the folder still exists.
RouteTablePage::~RouteTablePage()
{
    // The table flushes the local storage into the program folder as it leaves.
    harness.harness().Close();
}

bool RouteTablePage::Load()
{
    WriteFile(program.Resources() / "route-table-page.css",
              "body { margin: 0; }\n.route { position: absolute; left: 0px; top: 0px; width: 640px; height: 230px; }\n");
    WriteFile(program.Resources() / "route-table-page.html",
              "<html><head><link rel=\"stylesheet\" href=\"/route-table-page.css\"/></head>"
              "<body><login-route-table class=\"route\"></login-route-table></body></html>");
    return harness.Load(L"/route-table-page.html");
}

// When a check fails, fn does not run and the callers return their starting values, such as an
// empty box or -1.
void RouteTablePage::OnTable(const std::function<void(LoginRouteTable& element, Query root)>& fn)
{
    harness.OnShown(L"login-route-table", [&fn](Query host) {
        ASSERT_EQ(host.GetLength(), 1);
        auto* element = dynamic_cast<LoginRouteTable*>(host.Get(0).Get());
        ASSERT_NE(element, nullptr);
        host.SetShadowRootMode(true);
        fn(*element, host);
    });
}

// Goes by the row's stored data index, since its position among the pool's elements need not
// match. An index that no row carries gives an empty Query.
Query RouteTablePage::Row(Query root, const std::wstring& frame, int index)
{
    const Query rows = root.Find(frame).Find(L".tessel-ui-table-row");
    for (int i = 0; i < rows.GetLength(); ++i) {
        if (rows.Eq(i).Data(L"tessel-ui-table-row-index").GetInt() == index) {
            return rows.Eq(i);
        }
    }
    return Query();
}

Rect RouteTablePage::RowBox(const std::wstring& frame, int index)
{
    Rect box;
    OnTable([&](LoginRouteTable&, Query root) { box = Row(root, frame, index).OffsetRect(); });
    return box;
}

void RouteTablePage::ClickRow(const std::wstring& frame, int index)
{
    const Rect box = RowBox(frame, index);
    ASSERT_GT(box.GetHeight(), 0) << "row " << index;
    harness.Click(box.left + 20, (box.top + box.bottom) / 2);
}

std::wstring RouteTablePage::RowTexts(const std::wstring& frame, int index)
{
    std::wstring texts;
    OnTable([&](LoginRouteTable&, Query root) {
        const Query cells = Row(root, frame, index).Children();
        texts = cells.Eq(0).Children().Eq(0).Text() + L"|" + cells.Eq(0).Children().Eq(1).Text() + L"|" + cells.Eq(1).Text();
    });
    return texts;
}

int RouteTablePage::ChosenRow(const std::wstring& frame)
{
    int chosen = -1;
    OnTable([&](LoginRouteTable&, Query root) {
        const Query rows = root.Find(frame).Find(L".tessel-ui-table-row");
        for (int i = 0; i < rows.GetLength(); ++i) {
            const Query row = rows.Eq(i);
            const bool active = row.HasClass(L"table-row-active");
            const bool marked = !row.Find(L".yes").IsDisplayNone();
            // Stops at the first row where the two signs differ; the return leaves only the
            // lambda, and -2 is handed on below.
            if (active != marked) {
                chosen = -2;
                return;
            }
            if (active) {
                chosen = row.Data(L"tessel-ui-table-row-index").GetInt();
            }
        }
    });
    return chosen;
}

void RouteTablePage::Call(const std::wstring& name, const std::wstring& param)
{
    harness.OnShown(L"login-route-table", [&](Query host) { host.Call(name, param); });
    // Lets the work started by the call finish, so that a test can check its effects at once.
    harness.RunUntilIdle();
}

}  // namespace norvane::tessel::test
