#pragma once

#include "dataservice/service/DataService.h"
#include "dataservice/service/MarketRecords.h"
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "tesselcore/testsupport/WindowTestSupport.h"
#include "varselex/bars/BottomMenu.h"
#include "varselex/bars/QuickMacro.h"
#include "varselex/testing/FakeBackends.h"
#include "varselex/testing/ShownHints.h"
#include "varselex/testing/TestObjectFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {

// A subscription call of the fake market backend, split: {operation, uuid, kind, market, code}.
struct TickCall {
    std::string operation;
    std::string uuid;
    std::string kind;
    std::string market;
    std::string code;
};

// The main form's shell "/client/main-form.html" in the page harness, with the fake market and login
// backends and a factory of the shell's elements. The wall clock is set by Load (the harness's time
// zone is UTC+8); the custom events that reach the body are kept as "<uri> <param>".
class BottomMenuPage {
public:
    static constexpr const wchar_t* kHost = L"bottom-menu";
    // 2025-06-15 10:00:00.000, a Sunday.
    static constexpr long long kMorning = 20250615100000000LL;

    explicit BottomMenuPage(bool pixels = false) : harness(PageHarness::Settings{1000, 700, pixels})
    {
        factory->AddElement(L"bottom-menu", &BottomMenu::CreateInstance);
        factory->AddElement(L"quick-macro", &QuickMacro::CreateInstance);
        // The head menu, the template board, the settings frame and the route table only have to be made:
        // they ask the backends themselves.
        for (const wchar_t* tag : {L"head-menu", L"market-quotation-board", L"general-setting", L"login-route-table"}) {
            factory->AddElement(tag, [](const std::wstring& made) -> ObjectLocalPtr<dom::HtmlCustomElement> {
                return Make<JournalCustomElement>(made, std::make_shared<Journal>());
            });
        }
        harness.RegisterObjectFactory(factory);
    }

    std::shared_ptr<dataservice::DataService> Service() const { return dataservice::GetDataService(); }

    bool Load(long long wallDateTime = kMorning)
    {
        harness.clock().SetWallDateTime(wallDateTime);
        if (!harness.Load(L"/client/main-form.html")) {
            return false;
        }
        harness.OnShown(L"body", [this](Query body) {
            body.Custom([this](ObjectLocalPtr<dom::Event> event) {
                if (const auto* custom = dynamic_cast<const dom::CustomEvent*>(event.Get())) {
                    events_.push_back(Utility::ConvertString(custom->GetUri() + L" " + custom->GetParam()));
                }
            });
        });
        return true;
    }

    // Runs fn on the window thread with what the selector finds in the bar's closed shadow content.
    void Inside(const std::wstring& part, const std::function<void(Query)>& fn)
    {
        harness.OnShown(kHost, [&](Query host) {
            Query root = host.Eq(0);
            root.SetShadowRootMode(true);
            fn(root.Find(part));
        });
    }
    std::string Text(const std::wstring& part, int index = 0)
    {
        std::wstring text;
        Inside(part, [&](Query found) { text = found.Eq(index).Text(); });
        return Utility::ConvertString(text);
    }
    bool HasClass(const std::wstring& part, const std::wstring& name)
    {
        bool has = false;
        Inside(part, [&](Query found) { has = found.Eq(0).HasClass(name); });
        return has;
    }
    // The first index block's three texts, "price diff percent".
    std::string Quote()
    {
        return Text(L".menu-bottom-market-price") + " " + Text(L".menu-bottom-market-diff") + " " +
               Text(L".menu-bottom-market-percent");
    }
    std::string NoticeStrip() { return Text(L".menu-bottom-market-price", 1); }

    // The subscription calls of the market backend so far, in order.
    std::vector<TickCall> TickCalls() const
    {
        std::vector<TickCall> calls;
        for (const Call& call : backends.market->Log().Calls()) {
            if (call.name == "SubscribeTickData" || call.name == "UnsubscribeTickData") {
                const std::string& key = call.arguments[0];
                calls.push_back({call.name, key.substr(0, key.rfind('/')), call.arguments[1], call.arguments[2],
                                 call.arguments[3]});
            }
        }
        return calls;
    }
    // The uuids of the latest subscriptions of the kind, in call order.
    std::vector<std::string> CurrentIds(const std::string& kind, std::size_t count) const
    {
        std::vector<std::string> ids;
        for (const TickCall& call : TickCalls()) {
            if (call.operation == "SubscribeTickData" && call.kind == kind) {
                ids.push_back(call.uuid);
            }
        }
        return ids.size() < count ? ids : std::vector<std::string>(ids.end() - static_cast<long>(count), ids.end());
    }
    int CountOf(const std::string& operation) const
    {
        return static_cast<int>(backends.market->Log().CallsOf(operation).size());
    }

    // A quote of the index code through the handler of the latest index subscription of its slot.
    void PushIndex(int slot, const char* code, double last, double pre)
    {
        auto record = std::make_shared<dataservice::QXIndexSnapShot>();
        std::strncpy(record->key.code, code, sizeof(record->key.code) - 1);
        record->data.lastPrice = last;
        record->data.preClosePrice = pre;
        const std::string id = CurrentIds("6", 5).at(static_cast<std::size_t>(slot));
        ASSERT_TRUE(backends.market->Fire<dataservice::QXIndexSnapShot>({Utility::ConvertString(id), 6}, record));
        harness.RunUntilIdle();
    }
    // A notice of the market through the handler of the latest notice subscription.
    void PushNotice(const char* market, const std::string& headline, const std::string& content)
    {
        auto record = std::make_shared<dataservice::QXNotice>();
        std::strncpy(record->key.exchange, market, sizeof(record->key.exchange) - 1);
        std::strncpy(record->key.code, std::string(market) == "SH" ? "000001" : "399001", sizeof(record->key.code) - 1);
        record->data.headline = headline;
        record->data.content = content;
        const std::string id = CurrentIds("7", 2).at(std::string(market) == "SH" ? 0 : 1);
        ASSERT_TRUE(backends.market->Fire<dataservice::QXNotice>({Utility::ConvertString(id), 7}, record));
        harness.RunUntilIdle();
    }
    void Status(int status)
    {
        backends.login->FireLoginMsg(status, L"");
        harness.RunUntilIdle();
        harness.harness().DrawFrame();
    }
    // A connection event of the market-data client (market 0), as the backend posts it.
    void QuoteEvent(int status, const std::string& message)
    {
        backends.market->FireConnect(status, 0, 0, message);
        harness.RunUntilIdle();
        harness.harness().DrawFrame();
    }
    void Advance(int milliseconds)
    {
        harness.Advance(std::chrono::milliseconds(milliseconds));
        harness.harness().DrawFrame();
    }

    std::vector<std::string> Events() { return std::exchange(events_, {}); }

    // The hint boxes on the page, "title|text|type", the type told by the icon.
    std::vector<std::string> Hints() { return ShownHints(harness); }

    FakeBackends backends;
    LogCapture log;
    PageHarness harness;
    const std::shared_ptr<TestObjectFactory> factory = std::make_shared<TestObjectFactory>();

private:
    std::vector<std::string> events_;
};

}  // namespace norvane::tessel::test
