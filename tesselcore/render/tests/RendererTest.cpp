/*
 * Checks what the base renderer itself keeps between calls, through a subclass whose device side
 * is stubbed out. One test follows a document through being set and then cleared, looking at the
 * state bits it gets and at its reference count. The other reads back the viewport, the scale and
 * the global style sheets; neither draws a frame.
 */
#include "tesselcore/dom/Document.h"
#include "tesselcore/render/Renderer.h"

#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

// The least renderer: draws nothing and counts its frames.
class CountingRenderer : public Renderer {
public:
    void Draw(bool) override { ++frames; }
    ObjectLocalPtr<RenderingContext> GetRenderingContext() override { return nullptr; }
    bool BeginDraw() override { return false; }
    void EndDraw() override {}
    void SetCursor(int) override {}
    void LoadFont(std::wstring, std::wstring) override {}
    void RequestFocus() override {}

    int frames = 0;
};

TEST(RendererTest, ADocumentSetIsMarkedForAWholeFrameAndItsSheets)
{
    CountingRenderer renderer;
    ObjectLocalPtr<dom::Document> document(new dom::Document);
    // Cleared first, so that the exact comparison below sees just the bits that SetDocument adds.
    document->GetRenderState().state = 0;

    renderer.SetDocument(document);
    EXPECT_TRUE(renderer.GetDocument() == document);
    EXPECT_EQ(document->GetRenderState().state, dom::NodeState::RedrawAll | dom::NodeState::StyleSheetDirty);

    renderer.SetDocument(nullptr);
    EXPECT_FALSE(renderer.GetDocument());
    // The local pointer is the one owner left, so setting null made the renderer give up its
    // reference.
    EXPECT_EQ(document.UseCount(), 1);
}

TEST(RendererTest, ViewportAndGlobalSheetsAreKept)
{
    CountingRenderer renderer;
    EXPECT_EQ(renderer.GetScale(), 1);
    EXPECT_FALSE(renderer.GetWindow());
    renderer.SetViewport(800, 600, 1.5f);
    renderer.SetGlobalStyleSheet(L"b", L"/b.css");
    renderer.SetGlobalStyleSheet(L"a", L"/a.css");
    // Setting a name again replaces its source: "b" ends at /c.css and the map holds two entries.
    renderer.SetGlobalStyleSheet(L"b", L"/c.css");

    EXPECT_EQ(renderer.GetViewportWidth(), 800);
    EXPECT_EQ(renderer.GetViewportHeight(), 600);
    EXPECT_EQ(renderer.GetScale(), 1.5f);
    const std::map<std::wstring, std::wstring> expected = {{L"a", L"/a.css"}, {L"b", L"/c.css"}};
    EXPECT_EQ(renderer.GetGlobalStyleSheets(), expected);
}

}  // namespace
}  // namespace norvane::tessel::test
