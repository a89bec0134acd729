#pragma once

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "tesselcore/testsupport/WindowTestSupport.h"
#include "varselex/bars/HeadMenu.h"
#include "varselex/bars/QuickMacro.h"
#include "varselex/bars/RealTimeHint.h"
#include "varselex/bonds/BondInformation.h"
#include "varselex/testing/FakeBackends.h"
#include "varselex/testing/TestObjectFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {

// A stand-in for the quote board: a plain box that keeps "is-focus" in step with "focus-symbol", "true"
// making it the only focused board of the document.
class TestQuoteBoard : public dom::HtmlCustomElement {
public:
    explicit TestQuoteBoard(const std::wstring& tag)
        : HtmlCustomElement(tag, L".test-board-face { flex-grow: 1; }", L"<div class=\"test-board-face\"></div>", false)
    {
    }
    static ObjectLocalPtr<dom::HtmlCustomElement> CreateInstance(const std::wstring& tag)
    {
        return ObjectLocalPtr<TestQuoteBoard>(new TestQuoteBoard(tag));
    }
    ObjectLocalPtr<dom::Element> CloneElement() const override
    {
        return ObjectLocalPtr<TestQuoteBoard>(new TestQuoteBoard(GetNodeName()));
    }

protected:
    void OnConnected() override
    {
        if (!IsInitialized()) {
            GetShadowRoot().Append(GetTemplate());
        }
    }
    void OnAttributeChanged(const std::set<std::wstring>& names) override
    {
        if (!names.empty() && names.count(L"focus-symbol") == 0) {
            return;
        }
        const bool focused = GetAttribute(L"focus-symbol") == L"true";
        if (focused) {
            Query(GetDocument(), L"market-quotation-board").Attr(L"is-focus", L"false");
        }
        SetAttribute(L"is-focus", focused ? L"true" : L"false");
    }
};

// The fixture's code table: 60 codes of both markets, the SH stocks 600000 to 600029, the SH bonds
// 113001, 113020, 113025 and 132001, the SZ stocks 000001 to 000020 and the SZ bonds 123001 to 123006.
inline std::vector<dataservice::CodeTableItem> FixtureCodeTable()
{
    std::vector<dataservice::CodeTableItem> table;
    const auto number = [](int n, int width) {
        std::string text = std::to_string(n);
        return std::string(static_cast<std::size_t>(width) - text.size(), '0') + text;
    };
    for (int n = 0; n < 30; ++n) {
        table.push_back(MakeCodeTableItem("6000" + number(n, 2), n == 0 ? L"浦发银行" : L"沪市股份" + std::to_wstring(n), "SH",
                                          n % 2 == 1));
    }
    for (const char* bond : {"113001", "113020", "113025", "132001"}) {
        table.push_back(MakeCodeTableItem(bond, L"沪债" + Utility::ConvertString(std::string(bond)), "SH"));
    }
    for (int n = 1; n <= 20; ++n) {
        table.push_back(MakeCodeTableItem("0000" + number(n, 2), n == 1 ? L"平安银行" : L"深市股份" + std::to_wstring(n), "SZ"));
    }
    for (int n = 1; n <= 6; ++n) {
        table.push_back(MakeCodeTableItem("12300" + std::to_string(n), L"深债" + std::to_wstring(n), "SZ"));
    }
    return table;
}

// The fixture's bond relations: 113001 of 600010; 600020 with the bonds 113020, 113025 and a code that is
// no number; 600021 with 113050, which the code table does not hold; 123001 of 000010.
inline void FillFixtureBonds()
{
    BondInformation* bonds = BondInformation::GetInstance();
    bonds->Clear();
    bonds->m_BondToStock = {{L"113001", L"600010"}, {L"113020", L"600020"}, {L"113025", L"600020"},
                            {L"113050", L"600021"}, {L"123001", L"000010"}};
    bonds->m_StockToBonds = {{L"600010", {L"113001"}},
                             {L"600020", {L"113020", L"11302X", L"113025"}},
                             {L"600021", {L"113050"}},
                             {L"000010", {L"123001"}}};
}

// The main form's shell in the page harness with its bar and popup, test boards in its quotation list and
// the fake market backend over the fixture's code table. Every custom event that reaches the body is
// kept as "<uri> <param>".
class HeadMenuPage : public PageHarness {
public:
    explicit HeadMenuPage(Settings settings = Settings())
        : PageHarness(settings)
    {
        const auto factory = std::make_shared<TestObjectFactory>();
        factory->AddElement(L"head-menu", &HeadMenu::CreateInstance);
        factory->AddElement(L"quick-macro", &QuickMacro::CreateInstance);
        factory->AddElement(L"market-quotation-board", &TestQuoteBoard::CreateInstance);
        // The status bar only has to be made: it has backends of its own to ask.
        factory->AddElement(L"bottom-menu", [](const std::wstring& made) -> ObjectLocalPtr<dom::HtmlCustomElement> {
            return Make<JournalCustomElement>(made, std::make_shared<Journal>());
        });
        RegisterObjectFactory(factory);
    }

    bool LoadMainForm()
    {
        if (!Load(L"/client/main-form.html")) {
            for (const std::string& line : log.Lines()) {
                ADD_FAILURE() << line;
            }
            return false;
        }
        // The main form's script takes the template board out of the list before it adds any, and hides the
        // add-board frame.
        OnShown(L".quotation-list", [](Query list) {
            list.Children(L"market-quotation-board").Remove();
            list.Children(L".market-quotation-board-add-frame").Hide();
        });
        OnShown(L"body", [this](Query body) {
            body.Custom([this](ObjectLocalPtr<dom::Event> event) {
                if (const auto* custom = dynamic_cast<const dom::CustomEvent*>(event.Get())) {
                    events_.push_back(Utility::ConvertString(custom->GetUri() + L" " + custom->GetParam()));
                }
            });
        });
        return true;
    }

    // Runs fn on the window thread with the head menu element.
    void OnMenu(const std::function<void(HeadMenu&)>& fn)
    {
        OnShown(L"head-menu", [&](Query found) {
            auto* menu = dynamic_cast<HeadMenu*>(found.Get(0).Get());
            ASSERT_NE(menu, nullptr);
            fn(*menu);
        });
        harness().DrawFrame();
    }

    // Runs fn with what the selector finds inside the head menu's closed shadow content.
    void Inside(const std::wstring& part, const std::function<void(Query)>& fn)
    {
        OnShown(L"head-menu", [&](Query found) {
            Query root = found.Eq(0);
            root.SetShadowRootMode(true);
            fn(root.Find(part));
        });
    }
    int Count(const std::wstring& part)
    {
        int count = 0;
        Inside(part, [&](Query found) { count = found.GetLength(); });
        return count;
    }
    std::string InputValue()
    {
        std::wstring value;
        Inside(L".quick-macro-content-center-input", [&](Query input) { value = input.Val(); });
        return Utility::ConvertString(value);
    }
    std::string GearTitle()
    {
        std::wstring text;
        Inside(L".title-input-text", [&](Query title) { text = title.Text(); });
        return Utility::ConvertString(text);
    }
    Rect Part(const std::wstring& part)
    {
        Rect box;
        Inside(part, [&](Query found) { box = found.Eq(0).OffsetRect(); });
        return box;
    }
    Rect InputBox() { return Part(L".quick-macro-content-center-input"); }

    // The drop-down's item rows as "code name market registration", a "*" ending the selected one.
    std::vector<std::string> Items()
    {
        return Rows(L".quick-macro-dropdown-multiple-options-account-item",
                    L"quick-macro-search-frame-content-history-item-select");
    }
    // The subscription list's rows as "market code name", a "*" ending the selected one.
    std::vector<std::string> ListRows()
    {
        return Rows(L".top-right-list-row", L"quick-macro-frame-content-subscrible-history-item-select");
    }
    bool DropDownOpen() { return Count(L".quick-macro-dropdown") == 1; }

    // The pointer pressed into the search box, and a click on its centre.
    void PressIntoBox()
    {
        const Rect box = InputBox();
        Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    }
    void ClickPart(const std::wstring& part, int index = 0)
    {
        Rect box;
        Inside(part, [&](Query found) { box = found.Eq(index).OffsetRect(); });
        Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    }
    // Two clicks in a row on the part.
    void DoubleClickPart(const std::wstring& part, int index = 0)
    {
        ClickPart(part, index);
        ClickPart(part, index);
    }
    // Types the text into the search box after a press into it.
    void Search(const std::wstring& text)
    {
        PressIntoBox();
        Type(text);
    }
    void Enter() { KeyDown(L"13"); }
    void Down() { KeyDown(L"40"); }
    void Up() { KeyDown(L"38"); }

    // Boards of the places ("SH600000") in the quotation list, in that order, each 300 px wide.
    void AddBoards(const std::vector<std::wstring>& places)
    {
        std::wstring markup;
        for (const std::wstring& place : places) {
            markup += L"<market-quotation-board param-market=\"" + place.substr(0, 2) +
                      L"\" param-key=\"" + place.substr(2) + L"\"></market-quotation-board>";
        }
        OnShown(L".quotation-list", [&](Query list) {
            Query boards(markup);
            boards.Width(300).Css(cssom::CssPropertyName::FlexShrink, 0.0f);
            list.Append(boards);
        });
        harness().DrawFrame();
    }
    // Each board's "param-market" + code, with " focus=<focus-symbol>/<is-focus>".
    std::vector<std::string> Boards()
    {
        std::vector<std::string> boards;
        OnShown(L"market-quotation-board", [&](Query found) {
            for (int n = 0; n < found.GetLength(); ++n) {
                const Query board = found.Eq(n);
                boards.push_back(Utility::ConvertString(board.Attr(L"param-market") + board.Attr(L"param-key") + L" focus=" +
                                                        board.Attr(L"focus-symbol") + L"/" + board.Attr(L"is-focus")));
            }
        });
        return boards;
    }
    float ListScroll()
    {
        float left = -1;
        OnShown(L".quotation-list", [&](Query list) { left = list.ScrollLeft(); });
        return left;
    }

    // A broadcast of the data service, from the test's thread, handled on the window thread.
    void Broadcast(const std::wstring& uri, const std::wstring& parameter)
    {
        dataservice::GetDataService()->BroadcastMessage(uri, parameter);
        RunUntilIdle();
        harness().DrawFrame();
    }

    // The texts of the hint boxes shown, oldest first.
    std::vector<std::string> Hints()
    {
        std::vector<std::string> hints;
        OnShown(L".real-time-hint-content", [&](Query found) {
            for (int n = 0; n < found.GetLength(); ++n) {
                hints.push_back(Utility::ConvertString(found.Eq(n).Text()));
            }
        });
        return hints;
    }

    // The events heard since the last call, in order.
    std::vector<std::string> Events() { return std::exchange(events_, {}); }

    LogCapture log;

private:
    std::vector<std::string> Rows(const std::wstring& selector, const std::wstring& selectClass)
    {
        std::vector<std::string> rows;
        Inside(selector, [&](Query found) {
            for (int n = 0; n < found.GetLength(); ++n) {
                const Query row = found.Eq(n);
                std::wstring text;
                const Query cells = row.Children();
                for (int c = 0; c < cells.GetLength(); ++c) {
                    text += (c == 0 ? L"" : L" ") + cells.Eq(c).Text();
                }
                rows.push_back(Utility::ConvertString(text) + (row.HasClass(selectClass) ? "*" : ""));
            }
        });
        return rows;
    }

    std::vector<std::string> events_;
};

}  // namespace norvane::tessel::test
