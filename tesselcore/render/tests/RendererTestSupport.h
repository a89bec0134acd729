#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/render/Renderer.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/RecordingRenderingContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// A renderer whose device side writes what the frame asks of it to a list: "BeginDraw" with the repaint
// region it finds ("BeginDraw all" for a full repaint, "BeginDraw 0,0,30,30" for one rectangle),
// "EndDraw", "RequestFocus", "SetCursor 4", "LoadFont family source". Its drawing interface records.
class TestRenderer : public Renderer {
public:
    ObjectLocalPtr<RenderingContext> GetRenderingContext() override
    {
        ++contextRequests;
        return context;
    }
    bool BeginDraw() override
    {
        std::string line = "BeginDraw";
        if (GetRepaintRegion().empty()) {
            line += " all";
        }
        for (const Rect& rect : GetRepaintRegion()) {
            char text[80];
            std::snprintf(text, sizeof text, " %g,%g,%g,%g", rect.left, rect.top, rect.right, rect.bottom);
            line += text;
        }
        calls.push_back(line);
        return canDraw;
    }
    void EndDraw() override { calls.push_back("EndDraw"); }
    void SetCursor(int cursor) override { calls.push_back("SetCursor " + std::to_string(cursor)); }
    void LoadFont(std::wstring family, std::wstring source) override
    {
        if (family == failingFamily) {
            throw Exception(L"NotFoundError: Failed to load file '" + source + L"': file not found.");
        }
        calls.push_back("LoadFont " + Utility::ConvertString(family) + " " + Utility::ConvertString(source));
    }
    void RequestFocus() override { calls.push_back("RequestFocus"); }

    // The calls that start with the text, in order.
    std::vector<std::string> CallsStarting(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls) {
            if (call.starts_with(text)) {
                found.push_back(call);
            }
        }
        return found;
    }

    ObjectLocalPtr<RecordingRenderingContext> context{new RecordingRenderingContext};
    std::vector<std::string> calls;
    int contextRequests = 0;
    bool canDraw = true;
    // LoadFont throws for this family.
    std::wstring failingFamily;
};

// A custom element host of any tag with a closed (or open) shadow root and a style text of its own.
class ShadowHost : public dom::Element {
public:
    ShadowHost(std::wstring tag, std::wstring styleText, bool open = false)
        : tag_(std::move(tag)), styleText_(std::move(styleText))
    {
        SetShadowRootMode(open ? OpenShadowRoot : ClosedShadowRoot);
    }

    std::wstring GetNodeName() const override { return tag_; }
    ObjectLocalPtr<dom::Element> CloneElement() const override
    {
        return ObjectLocalPtr<dom::Element>(new ShadowHost(tag_, styleText_, IsOpenShadowRoot()));
    }
    std::wstring GetStyleString() const override { return styleText_; }
    // Each change of the connection is recorded.
    void SetConnected(bool connected) override
    {
        if (connected != connected_) {
            connected_ = connected;
            connections.push_back(connected);
        }
    }
    bool IsConnected() const override { return connected_; }

    std::vector<bool> connections;

private:
    std::wstring tag_;
    std::wstring styleText_;
    bool connected_ = false;
};

// Every renderer test runs with a fresh library loader on a temporary base folder, a capture of the
// log and a test renderer with a 800 by 600 viewport.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceLoader::CreateInstance();
        Loader().SetBaseUrl(base_.BaseUrl());
        renderer.SetViewport(800, 600, 1);
    }
    void TearDown() override { ResourceLoader::ReleaseInstance(); }

    static ResourceLoader& Loader() { return *ResourceLoader::GetInstance(); }

    // A file under the base folder's Resources, such as "client/p.html".
    void Write(const std::string& path, const std::string& text) const
    {
        WriteFile(base_.Path() / "Resources" / path, text);
    }

    // Loads the page at the resource path and gives it to the renderer.
    ObjectLocalPtr<dom::HtmlDocument> Open(const std::wstring& path)
    {
        document = Loader().LoadDocument(path);
        renderer.SetDocument(document);
        return document;
    }

    // The element of the id in the open page; fails the test when there is none.
    ObjectLocalPtr<dom::Element> ById(const std::wstring& id) const
    {
        ObjectLocalPtr<dom::Element> element = document->GetElementById(id);
        EXPECT_TRUE(element) << Utility::ConvertString(id);
        return element;
    }

    // A frame of the open page that restyles every node of its body, painting deferred; the first one
    // gathers the sheets.
    void StylePage()
    {
        const ObjectLocalPtr<dom::Node> body = document->GetBody();
        for (ObjectLocalPtr<dom::Node> node = body; node;) {
            node->InvalidateStyle();
            if (node->GetFirstChild()) {
                node = node->GetFirstChild();
                continue;
            }
            while (node != body && !node->GetNextSibling()) {
                node = node->GetParentNode();
            }
            node = node == body ? nullptr : node->GetNextSibling();
        }
        renderer.Draw(true);
    }

    // Opens a page whose head links the one sheet "/client/s.css" and styles it with StylePage.
    void StyleWith(const std::string& css, const std::string& body)
    {
        Write("client/s.css", css);
        Write("client/p.html", "<html><head><link rel=\"stylesheet\" href=\"s.css\"/></head><body>" + body +
                                   "</body></html>");
        Open(L"/client/p.html");
        StylePage();
    }

    // The box of the element of the id in the open page.
    dom::NodeRenderState& Box(const std::wstring& id) const { return ById(id)->GetRenderState(); }

    LogCapture log;
    TempFolder base_;
    TestRenderer renderer;
    ObjectLocalPtr<dom::HtmlDocument> document;
};

}  // namespace norvane::tessel::test
