#pragma once

#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "varselex/login/LoginRouteTable.h"
#include "varselex/testing/FakeBackends.h"
#include "varselex/testing/FakeMarketBackend.h"
#include "varselex/testing/TempProgramFolder.h"
#include "varselex/testing/TestObjectFactory.h"

#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>

namespace norvane::tessel {

// Rects in test messages as "(left, top, right, bottom)".
inline void PrintTo(const Rect& box, std::ostream* out)
{
    *out << "(" << box.left << ", " << box.top << ", " << box.right << ", " << box.bottom << ")";
}

}  // namespace norvane::tessel

namespace norvane::tessel::test {

// A loopback listener on a four-digit port, the only ports the server lists can name. The kernel
// completes the probes' connections from its backlog; nothing accepts them.
class FourDigitListener {
public:
    FourDigitListener();
    ~FourDigitListener();
    FourDigitListener(const FourDigitListener&) = delete;
    FourDigitListener& operator=(const FourDigitListener&) = delete;

    int Port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

// The local storage as the program folder holds it at rest, decrypted and decoded.
std::map<std::wstring, std::wstring> StorageOnDisk(const TempProgramFolder& program);

// A four-digit loopback port above the given one that nothing listens on: found free and left unbound;
// 0 when there is none.
int ClosedFourDigitPort(int above);

// The quote servers of the route-table tests: per site the listener (row 0, the one in use) and a
// closed port above it (row 1), named "沪一" and "沪二" in Shanghai, "深一" and "深二" in Shenzhen.
class RouteServers {
public:
    RouteServers();

    // Lists the servers in the fake and names the listener in use for both sites.
    void Install(FakeMarketBackend& market) const;
    // "127.0.0.1:" and the port.
    static std::string Address(int port);
    std::string Entry(int port, const std::string& name) const { return Address(port) + "_" + name; }

    FourDigitListener listener;
    const int closedPort;
};

// The route table alone on a page at 682 x 452, in a 640 x 230 host at the top left, over the fake
// backends with the route servers installed; a program folder of its own.
class RouteTablePage {
public:
    explicit RouteTablePage(bool pixels = false);
    ~RouteTablePage();

    // Loads the page; false, failing the test, when it is not shown.
    bool Load();
    // Runs fn on the window thread with the element and a Query of it that reaches its shadow content.
    void OnTable(const std::function<void(LoginRouteTable& element, Query root)>& fn);
    // The pool row of a data row in the table of the frame (".route-table" or ".route-table-sz").
    static Query Row(Query root, const std::wstring& frame, int index);
    Rect RowBox(const std::wstring& frame, int index);
    void ClickRow(const std::wstring& frame, int index);
    // The texts of a row's name, address and speed, joined by "|".
    std::wstring RowTexts(const std::wstring& frame, int index);
    // The data row marked as chosen ("table-row-active" with its ".yes" shown), -1 for none; -2 when
    // the class and the mark disagree.
    int ChosenRow(const std::wstring& frame);
    // Query::Call on the route table host.
    void Call(const std::wstring& name, const std::wstring& param);

    FakeBackends backends;
    LogCapture log;
    PageHarness harness;
    TempProgramFolder program;
    RouteServers servers;
    const std::shared_ptr<TestObjectFactory> factory = std::make_shared<TestObjectFactory>();
};

}  // namespace norvane::tessel::test
