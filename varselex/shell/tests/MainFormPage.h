#pragma once

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/Journal.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "varselex/shell/ScriptObjectFactory.h"
#include "varselex/testing/FakeBackends.h"
#include "varselex/testing/ShownHints.h"
#include "varselex/testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {

// A stand-in quote board of a fixed width with a close glyph in its closed content. It writes every
// attribute change as "<param-key> <name>=<value>" and every call as "<param-key> call <uri>(<param>)"
// into the shared journal, keeps "is-focus" in step with "focus-symbol" as the real board does, and can
// raise a custom event as a board's parts do.
class RecordingBoard : public dom::HtmlCustomElement {
public:
    static constexpr float kWidth = 900;

    RecordingBoard(const std::wstring& tag, std::shared_ptr<Journal> journal)
        : HtmlCustomElement(tag, L".face { width: 900px; height: 300px; flex-direction: column; } .close { width: 20px; height: 20px; }",
                            L"<div class=\"face\"><div class=\"close\">x</div><div class=\"inner\">board</div></div>", false),
          journal_(std::move(journal))
    {
    }
    ObjectLocalPtr<dom::Element> CloneElement() const override
    {
        return ObjectLocalPtr<RecordingBoard>(new RecordingBoard(GetNodeName(), journal_));
    }
    void Raise(const std::wstring& uri, const std::wstring& param) { SendEvent(uri, param, true); }

protected:
    void OnConnected() override
    {
        if (!IsInitialized()) {
            GetShadowRoot().Append(GetTemplate());
        }
        Query host(GetShadowRoot());
        host.SetShadowRootMode(false);
        host.Width(kWidth).Css(cssom::CssPropertyName::FlexShrink, Variant(0.0F));
    }
    void OnAttributeChanged(const std::set<std::wstring>& names) override
    {
        for (const std::wstring& name : names) {
            if (name != L"is-focus") {
                journal_->Write(Utility::ConvertString(GetAttribute(L"param-key") + L" " + name + L"=" + GetAttribute(name)));
            }
        }
        if (names.count(L"focus-symbol") != 0 && GetAttribute(L"focus-symbol") == L"true") {
            Query(GetDocument(), L"market-quotation-board").Attr(L"is-focus", L"false");
            SetAttribute(L"is-focus", L"true");
        }
    }
    void OnCall(const std::wstring& uri, const std::wstring& param, const Reply&) override
    {
        journal_->Write(Utility::ConvertString(GetAttribute(L"param-key") + L" call " + uri + L"(" + param + L")"));
    }

private:
    std::shared_ptr<Journal> journal_;
};

// The program's factory with the quote board replaced by the recording stand-in.
class MainFormFactory : public ScriptObjectFactory {
public:
    explicit MainFormFactory(std::shared_ptr<Journal> journal, bool realBoards) : journal_(std::move(journal)), realBoards_(realBoards) {}
    ObjectLocalPtr<dom::HtmlCustomElement> CreateCustomElement(const std::wstring& tag) override
    {
        if (tag == L"market-quotation-board" && !realBoards_) {
            return ObjectLocalPtr<RecordingBoard>(new RecordingBoard(tag, journal_));
        }
        return ScriptObjectFactory::CreateCustomElement(tag);
    }
    ObjectLocalPtr<Script> CreateScript(const std::wstring& src) override
    {
        ObjectLocalPtr<Script> script = ScriptObjectFactory::CreateScript(src);
        made = script.Get();
        return script;
    }

    // The last script made; window thread only.
    Script* made = nullptr;

private:
    std::shared_ptr<Journal> journal_;
    bool realBoards_;
};

// The real "/client/main-form.html" with its script, bars and popup in the page harness at 1280 x 720,
// on the fake market and login backends, in a program folder of its own. Boards are recording
// stand-ins unless real ones are asked for. Every data-service broadcast is kept as "<uri> <message>".
class MainFormPage {
public:
    explicit MainFormPage(bool pixels = false, bool realBoards = false)
        : harness(PageHarness::Settings{1280, 720, pixels})
    {
        harness.RegisterObjectFactory(factory = std::make_shared<MainFormFactory>(journal, realBoards));
        dataservice::GetDataService()->SetBroadcastEventHandler(L"~main-form-test", [this](const std::wstring& uri, std::wstring message) {
            const std::string line = Utility::ConvertString(uri + L" " + message);
            journal->Write("broadcast " + line);
            const std::lock_guard lock(mutex_);
            broadcasts_.push_back(line);
        });
    }
    ~MainFormPage()
    {
        Unload();
        dataservice::GetDataService()->RemoveGroup(L"~main-form-test");
    }

    static void Store(const std::wstring& key, const std::wstring& value)
    {
        dataservice::GetDataService()->SetLocalStorageItem(key, value);
    }
    static std::wstring Stored(const std::wstring& key) { return dataservice::GetDataService()->GetLocalStorageItem(key); }

    bool Load()
    {
        if (!harness.Load(L"/client/main-form.html")) {
            return false;
        }
        harness.harness().DrawFrame();
        return true;
    }
    // Unloads the page: the script saves the boards.
    void Unload() { harness.harness().Close(); }

    // The host's call to the page script.
    void CallScript(const std::wstring& name, const std::wstring& param)
    {
        harness.window().CallScript(name, param, nullptr);
        harness.RunUntilIdle();
        harness.harness().DrawFrame();
    }
    // The page's commands to its host, as "name|param", since the last call.
    std::vector<std::string> HostCalls()
    {
        std::vector<std::string> calls;
        for (const NativeCallRecorder::Call& call : harness.nativeCalls().Take()) {
            calls.push_back(Utility::ConvertString(call.name + L"|" + call.param));
        }
        return calls;
    }
    std::vector<std::string> Broadcasts()
    {
        const std::lock_guard lock(mutex_);
        return std::exchange(broadcasts_, {});
    }
    std::vector<std::string> Journaled() { return journal->Take(); }

    int BoardCount()
    {
        int count = 0;
        harness.OnShown(L"market-quotation-board", [&](Query boards) { count = boards.GetLength(); });
        return count;
    }
    std::wstring Attr(int board, const std::wstring& name)
    {
        std::wstring value;
        harness.OnShown(L"market-quotation-board", [&](Query boards) { value = boards.Eq(board).Attr(name); });
        return value;
    }
    // Each board's attribute, in page order.
    std::vector<std::wstring> Attrs(const std::wstring& name)
    {
        std::vector<std::wstring> values;
        harness.OnShown(L"market-quotation-board", [&](Query boards) {
            for (int index = 0; index < boards.GetLength(); ++index) {
                values.push_back(boards.Eq(index).Attr(name));
            }
        });
        return values;
    }
    void SetAttr(int board, const std::wstring& name, const std::wstring& value)
    {
        harness.OnShown(L"market-quotation-board", [&](Query boards) { boards.Eq(board).Attr(name, value); });
        harness.harness().DrawFrame();
    }
    // A custom event raised from inside the board, as its parts and the quick macro raise theirs.
    void Raise(int board, const std::wstring& uri, const std::wstring& param)
    {
        harness.OnShown(L"market-quotation-board", [&](Query boards) {
            auto* element = dynamic_cast<RecordingBoard*>(boards.Eq(board).Get(0).Get());
            ASSERT_NE(element, nullptr);
            element->Raise(uri, param);
        });
        harness.RunUntilIdle();
        harness.harness().DrawFrame();
    }
    // The page box of a part of a board's closed content.
    Rect BoardPart(int board, const std::wstring& part)
    {
        Rect box;
        harness.OnShown(L"market-quotation-board", [&](Query boards) {
            Query host = boards.Eq(board);
            host.SetShadowRootMode(true);
            box = host.Find(part).OffsetRect();
        });
        return box;
    }
    void ClickAt(const Rect& box) { harness.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2); }
    float ListScroll()
    {
        float left = -1;
        harness.OnShown(L".quotation-list", [&](Query list) { left = list.ScrollLeft(); });
        return left;
    }
    bool AddButtonSelected()
    {
        bool selected = false;
        harness.OnShown(L".market-quotation-board-add", [&](Query button) { selected = button.HasClass(L"market-quotation-board-add-selected"); });
        return selected;
    }
    std::vector<std::string> Hints() { return ShownHints(harness); }

    FakeBackends backends;
    LogCapture log;
    const std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    PageHarness harness;
    TempProgramFolder program;
    std::shared_ptr<MainFormFactory> factory;

private:
    std::mutex mutex_;
    std::vector<std::string> broadcasts_;
};

}  // namespace norvane::tessel::test
