#pragma once

#include "varselex/login/tests/LoginPage.h"
#include "varselex/login/tests/RoutePage.h"

#include <optional>
#include <string>

namespace norvane::tessel::test {

// The login page with the route servers installed in the fake market backend, and the steps to its
// server settings box.
class SettingsPage : public LoginPage {
public:
    explicit SettingsPage(bool pixels = false) : LoginPage(pixels) { servers.Install(*backends.market); }

    // Connect status 2 from the market backend.
    void Connect()
    {
        backends.market->FireConnect(2);
        harness.RunUntilIdle();
    }
    // Connects and presses the settings button.
    bool Open()
    {
        Connect();
        return harness.Click(L".login-setting-button");
    }
    // Whether the element the selector finds in the form stands in an open message box.
    bool InMessageBox(const std::wstring& selector)
    {
        bool in = false;
        OnForm([&](Query form) { in = static_cast<bool>(form.Find(selector).ClosestEx(L".tessel-ui-message-box-frame")); });
        return in;
    }
    // The border box of the first element the selector finds in the form, from the last layout.
    Rect OffsetRect(const std::wstring& selector)
    {
        Rect box;
        OnForm([&](Query form) { box = form.Find(selector).OffsetRect(); });
        return box;
    }
    // The message box around the element the selector finds.
    Rect MessageBoxOf(const std::wstring& selector)
    {
        Rect box;
        OnForm([&](Query form) { box = form.Find(selector).ClosestEx(L".tessel-ui-message-box").OffsetRect(); });
        return box;
    }
    // Clicks the centre of the box.
    void ClickAt(const Rect& box) { harness.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2); }
    // The box of a data row of a table of the route table (".route-table" or ".route-table-sz").
    Rect RouteRowBox(const std::wstring& frame, int index)
    {
        Rect box;
        OnForm([&](Query form) {
            Query table = form.Find(L".login-route-table");
            table.SetShadowRootMode(true);
            box = RouteTablePage::Row(table, frame, index).OffsetRect();
        });
        return box;
    }

    RouteServers servers;
};

}  // namespace norvane::tessel::test
