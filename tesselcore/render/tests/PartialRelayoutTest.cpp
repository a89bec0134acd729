#include "norvane/graphics/ImageTarget.h"
#include "platform/win32/HostWindow.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/render/d2d/D2DRenderer.h"
#include "tesselcore/runtime/EventProcessor.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRows = 300;

// A list of 300 rows in a body that scrolls it: four cells of fixed size and a note whose text wraps,
// so that a longer note makes its row taller; every other row shaded.
const char* const kSheet =
    "body { flex-direction: column; overflow-y: scroll; background-color: #ffffff; }"
    " .list { flex-direction: column; flex-shrink: 0; }"
    " .row { flex-direction: row; flex-shrink: 0; }"
    " .odd { background-color: #e8eef8; }"
    " .tall { height: 40px; background-color: #f8e0c0; }"
    " .gone { display: none; }"
    " .cell { width: 80px; height: 18px; color: #202020; }"
    " .note { width: 120px; color: #2040a0; }";

std::string RowHtml(int row)
{
    std::string html = std::string("<div class=\"row") + (row % 2 == 1 ? " odd" : "") + "\">";
    for (int cell = 0; cell < 4; ++cell) {
        html += "<div class=\"cell\">" + std::to_string(row * 10 + cell) + "</div>";
    }
    return html + "<div class=\"note\">n" + std::to_string(row) + "</div></div>";
}

// One page drawn for real into a surface in memory of its own.
struct Page {
    explicit Page(const std::wstring& url)
        : host(win32::HostWindow::CreateOffscreen(kWidth, kHeight)), renderer(new D2DRenderer(host.get())),
          document(ResourceLoader::GetInstance()->LoadDocument(url))
    {
        renderer->SetViewport(kWidth, kHeight, 1);
        renderer->SetDocument(document);
        renderer->Draw(false);
        events->SetDocument(document);
        events->SetSize(kWidth, kHeight, 1);
    }

    const graphics::ImageTarget& Surface() const
    {
        return dynamic_cast<const graphics::ImageTarget&>(*renderer->GetRenderTarget());
    }
    ObjectLocalPtr<dom::Node> List() const { return document->GetBody()->GetFirstChild(); }
    ObjectLocalPtr<dom::Element> Row(int index) const
    {
        ObjectLocalPtr<dom::Node> row = List()->GetFirstChild();
        for (int skipped = 0; skipped < index; ++skipped) {
            row = row->GetNextSibling();
        }
        return row.Cast<dom::Element>();
    }
    // The text of a row's cell; the fifth is its note.
    ObjectLocalPtr<dom::Text> Text(int row, int cell) const
    {
        ObjectLocalPtr<dom::Node> node = Row(row)->GetFirstChild();
        for (int skipped = 0; skipped < cell; ++skipped) {
            node = node->GetNextSibling();
        }
        return node->GetFirstChild().Cast<dom::Text>();
    }
    void ScrollBy(int distance) const
    {
        const ObjectLocalPtr<dom::HtmlBodyElement> body = document->GetBody();
        body->SetScrollTop(body->GetScrollTop() + distance);
    }

    std::unique_ptr<win32::HostWindow> host;
    ObjectLocalPtr<D2DRenderer> renderer;
    ObjectLocalPtr<dom::HtmlDocument> document;
    ObjectLocalPtr<EventProcessor> events{new EventProcessor};
};

// Where the two trees' boxes first differ, in their place within the parent, their size or their page
// position, as a path of child indexes; empty when nowhere.
std::string FirstDifferentBox(const dom::Node& partial, const dom::Node& full, const std::string& path)
{
    const dom::NodeRenderState& p = partial.GetRenderState();
    const dom::NodeRenderState& f = full.GetRenderState();
    // What is not displayed has no place.
    if (f.Style().display == static_cast<std::int32_t>(cssom::Display::None)) {
        return p.Style().display == f.Style().display ? std::string() : path + " is displayed";
    }
    const Offset page = partial.GetPagePosition();
    if (p.x != f.x || p.y != f.y || p.width != f.width || p.height != f.height || page.x != f.absoluteX ||
        page.y != f.absoluteY) {
        return path + " is " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) +
               "x" + std::to_string(p.height) + " at " + std::to_string(page.y) + " against " +
               std::to_string(f.x) + "," + std::to_string(f.y) + " " + std::to_string(f.width) + "x" +
               std::to_string(f.height) + " at " + std::to_string(f.absoluteY);
    }
    const dom::Node* a = partial.FirstChild().Get();
    const dom::Node* b = full.FirstChild().Get();
    for (int index = 0; a != nullptr && b != nullptr; ++index, a = a->NextSibling().Get(), b = b->NextSibling().Get()) {
        const std::string found = FirstDifferentBox(*a, *b, path + "/" + std::to_string(index));
        if (!found.empty()) {
            return found;
        }
    }
    return a == nullptr && b == nullptr ? std::string() : path + " has another number of children";
}

// The path of child indexes from the body to the node, or "none".
std::string PathOf(const ObjectLocalPtr<dom::Node>& node)
{
    std::string path;
    for (ObjectLocalPtr<dom::Node> at = node; at && at->GetParentNode(); at = at->GetParentNode()) {
        int index = 0;
        for (ObjectLocalPtr<dom::Node> before = at->GetPreviousSibling(); before; before = before->GetPreviousSibling()) {
            ++index;
        }
        path = "/" + std::to_string(index) + path;
    }
    return node ? path : "none";
}

int DifferentPixels(const graphics::ImageTarget& a, const graphics::ImageTarget& b)
{
    int different = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const graphics::PixelValue p = a.GetPixel(x, y);
            const graphics::PixelValue q = b.GetPixel(x, y);
            different += p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a;
        }
    }
    return different;
}

class PartialRelayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResourceLoader::CreateInstance();
        ResourceLoader::GetInstance()->SetBaseUrl(base_.BaseUrl());
        WriteFile(base_.Path() / "Resources" / "page" / "s.css", kSheet);
        WritePage("p.html", kRows);
    }
    void TearDown() override { ResourceLoader::ReleaseInstance(); }

    // The list of so many rows as page/name.
    void WritePage(const std::string& name, int count) const
    {
        std::string rows;
        for (int row = 0; row < count; ++row) {
            rows += RowHtml(row);
        }
        WriteFile(base_.Path() / "Resources" / "page" / name,
                  "<html><head><link rel=\"stylesheet\" href=\"s.css\"/></head><body><div class=\"list\">" + rows +
                      "</div></body></html>");
    }

private:
    TempFolder base_;
};

// Each change is made to two copies of the page: one draws only what the change reaches, frame after
// frame, the other is laid out and painted whole after it. Their pixels and every box must agree.
TEST_F(PartialRelayoutTest, APartialRelayoutDrawsWhatAFullOneDraws)
{
    Page partial(L"/page/p.html");
    Page full(L"/page/p.html");
    struct Change {
        const char* name;
        std::function<void(Page&)> apply;
    };
    const auto clone = [](Page& page, int row) { return page.Row(row)->CloneNode(false, false, true); };
    const Change changes[] = {
        {"a cell's text", [](Page& page) { page.Text(5, 2)->SetData(L"5.25"); }},
        {"a note wrapped to more lines", [](Page& page) { page.Text(8, 4)->SetData(L"a note long enough to wrap"); }},
        {"the note back to one line", [](Page& page) { page.Text(8, 4)->SetData(L"short"); }},
        {"a row appended", [&](Page& page) { page.List()->AppendChild(clone(page, 3)); }},
        {"a row inserted in view", [&](Page& page) { page.List()->InsertBefore(clone(page, 7), page.Row(12)); }},
        {"a row removed in view", [](Page& page) { page.List()->RemoveChild(page.Row(4)); }},
        {"the last row removed", [](Page& page) { page.List()->RemoveChild(page.List()->GetLastChild()); }},
        {"a row made taller by its class", [](Page& page) { page.Row(6)->AddClass(L"tall"); }},
        {"a row hidden", [](Page& page) { page.Row(9)->AddClass(L"gone"); }},
        {"a scroll by one row", [](Page& page) { page.ScrollBy(18); }},
        {"a scroll by a page", [](Page& page) { page.ScrollBy(kHeight); }},
        {"a note wrapped after the scroll", [](Page& page) { page.Text(40, 4)->SetData(L"a note long enough to wrap"); }},
        {"the first row removed", [](Page& page) { page.List()->RemoveChild(page.Row(0)); }},
        {"the first row moved to the end", [](Page& page) { page.List()->AppendChild(page.Row(0)); }},
        {"a row's margin widened",
         [](Page& page) {
             page.Row(3)->GetStyle()->SetProperty(cssom::CssPropertyName::MarginTop,
                                                  Variant(cssom::Length(7, cssom::Unit::Pixels)));
         }},
        {"the hidden row shown", [](Page& page) { page.Row(8)->SetClass(L"row"); }},
        {"rows appended beyond what a list lists",
         [&](Page& page) {
             for (int row = 0; row < 600; ++row) {
                 page.List()->AppendChild(clone(page, row % 20));
             }
         }},
        {"a row removed far below the window", [](Page& page) { page.List()->RemoveChild(page.Row(200)); }},
        {"a note wrapped far below the window",
         [](Page& page) { page.Text(150, 4)->SetData(L"a note long enough to wrap"); }},
        {"a scroll to the rows they moved", [](Page& page) { page.document->GetBody()->SetScrollTop(195 * 18); }},
        {"a scroll back to the top", [](Page& page) { page.ScrollBy(-400 * kHeight); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply(partial);
        partial.renderer->Draw(false);
        change.apply(full);
        full.document->GetRenderState().Set(dom::NodeState::RedrawAll);
        full.renderer->Draw(false);
        EXPECT_EQ(FirstDifferentBox(*partial.document->GetBody(), *full.document->GetBody(), "body"), "");
        const int different = DifferentPixels(partial.Surface(), full.Surface());
        EXPECT_EQ(different, 0);
        // Both frames, to look at where they differ.
        if (different != 0) {
            const std::string png = ::testing::TempDir() + "partial-relayout-" + std::to_string(&change - changes);
            partial.Surface().WritePng(png + ".png");
            full.Surface().WritePng(png + "-full.png");
        }
        // The pointer finds the same node on both.
        for (const float y : {1.0f, 150.0f, 301.0f, 598.0f}) {
            for (const float x : {10.0f, 330.0f}) {
                EXPECT_EQ(PathOf(partial.events->HitTest(x, y)), PathOf(full.events->HitTest(x, y))) << x << "," << y;
            }
        }
    }
}

// What a frame after a change visits: the nodes measured, the elements laid out and the nodes drawn.
struct Visits {
    std::int64_t measured = 0;
    std::int64_t laidOut = 0;
    std::int64_t painted = 0;

    bool operator==(const Visits&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Visits& visits)
{
    return out << visits.measured << " measured, " << visits.laidOut << " laid out, " << visits.painted << " drawn";
}

Visits VisitsOf(Page& page, const std::function<void(Page&)>& change)
{
    const Renderer::VisitCounts before = page.renderer->GetVisitCounts();
    change(page);
    page.renderer->Draw(false);
    const Renderer::VisitCounts& after = page.renderer->GetVisitCounts();
    return {after.measured - before.measured, after.laidOut - before.laidOut, after.painted - before.painted};
}

// A frame after a change visits what the change reaches, the same on a list of 300 rows as on one of
// 3,000; the frame painting the whole window draws what shows, however long the list.
TEST_F(PartialRelayoutTest, AFrameVisitsTheSameNodesWhateverTheLengthOfTheList)
{
    WritePage("long.html", 10 * kRows);
    Page shorter(L"/page/p.html");
    Page longer(L"/page/long.html");
    struct Change {
        const char* name;
        std::function<void(Page&)> apply;
        // At most what the frame may visit.
        Visits most;
    };
    const auto clone = [](Page& page, int row) { return page.Row(row)->CloneNode(false, false, true); };
    // A row is an element of five cells, each with its text; the window shows 34 rows, 35 while a row
    // scrolls; the body and the list hold them.
    constexpr std::int64_t kShownRows = 35;
    constexpr std::int64_t kRowElements = 6;
    constexpr std::int64_t kRowNodes = 11;
    constexpr std::int64_t kShown = 2 + kShownRows * kRowNodes;
    constexpr std::int64_t kAny = std::numeric_limits<std::int64_t>::max();
    const Change changes[] = {
        // The body, the list, the row, the cell and its text; drawn with the rows around it.
        {"a cell's text", [](Page& page) { page.Text(5, 2)->SetData(L"5.25"); }, {5, 4, 3 * kRowNodes}},
        // The rows below move in the window, the others keep their places out of view.
        {"a note wrapped to more lines", [](Page& page) { page.Text(8, 4)->SetData(L"a note long enough to wrap"); },
         {2 + kRowNodes, 2 * kShownRows * kRowElements, kShown}},
        {"a row removed in view", [](Page& page) { page.List()->RemoveChild(page.Row(4)); },
         {2 + kRowNodes, 2 * kShownRows * kRowElements, kShown}},
        // Below the window: the row itself (a new one measured again as its list grows), and the
        // scrollbar for the longer or shorter list, with the rows whose edge touches it.
        {"a row appended at the end", [&](Page& page) { page.List()->AppendChild(clone(page, 3)); },
         {3 * kRowNodes, 2 + kRowElements, 2 + kShownRows}},
        {"the last row removed", [](Page& page) { page.List()->RemoveChild(page.List()->GetLastChild()); },
         {2 + kRowNodes, 2 + kRowElements, 2 + kShownRows}},
        {"a scroll by one row", [](Page& page) { page.ScrollBy(18); }, {2, 2 * kShownRows * kRowElements, kShown}},
        {"the whole window", [](Page& page) { page.document->GetRenderState().Set(dom::NodeState::RedrawAll); },
         {kAny, kAny, kShown}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const Visits few = VisitsOf(shorter, change.apply);
        const Visits many = VisitsOf(longer, change.apply);
        // Drawing the whole document anew measures and lays out every node.
        if (change.most.measured != kAny) {
            EXPECT_EQ(many, few);
        }
        EXPECT_LE(many.measured, change.most.measured) << many;
        EXPECT_LE(many.laidOut, change.most.laidOut) << many;
        EXPECT_LE(many.painted, change.most.painted) << many;
        EXPECT_GT(many.painted, 0) << many;
    }
}

}  // namespace
}  // namespace norvane::tessel::test
