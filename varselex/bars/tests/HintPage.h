#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "varselex/bars/RealTimeHint.h"

#include <functional>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// A page of the hint box's tests: the page harness over a body of 1000 x 700 of #4A5A6A under the black
// theme, the boxes' timers on the virtual clock. Each box is told apart by its title.
class HintPage : public PageHarness {
public:
    using PageHarness::PageHarness;

    bool LoadBody()
    {
        WriteResource("/hint-test.css", "body { margin: 0; background-color: #4A5A6A; }\n");
        return LoadFragment(std::string(), "<link rel=\"stylesheet\" href=\"/tessel/ui/common.css\"/>"
                                           "<link rel=\"stylesheet\" href=\"/hint-test.css\"/>");
    }

    // Runs fn with the shown document on the window thread, then draws a frame.
    void Act(const std::function<void(const ObjectLocalPtr<dom::Document>& document)>& fn)
    {
        harness().OnWindow([&] { fn(harness().ShownDocument()); });
        harness().DrawFrame();
    }

    void Show(const std::wstring& title, int type = 1, const std::wstring& text = L"what happened")
    {
        Act([&](const ObjectLocalPtr<dom::Document>& document) { RealTimeHint::Show(document, title, text, type); });
    }

    // The box of the title in the document; empty when there is none.
    static Query BoxOf(const ObjectLocalPtr<dom::Document>& document, const std::wstring& title)
    {
        const Query boxes(document, L".real-time-hint-frame");
        for (int i = 0; i < boxes.GetLength(); ++i) {
            if (boxes.Eq(i).Find(L".real-time-hint-top-title").Text() == title) {
                return boxes.Eq(i);
            }
        }
        return Query();
    }

    // Where the part of the box of the title was laid out; an empty rectangle when the box is not there.
    Rect Placed(const std::wstring& title, const std::wstring& part = std::wstring())
    {
        Rect placed(0, 0, -1, -1);
        Act([&](const ObjectLocalPtr<dom::Document>& document) {
            if (const Query box = BoxOf(document, title)) {
                placed = (part.empty() ? box : box.Find(part)).OffsetRect();
            }
        });
        return placed;
    }
    Rect CloseGlyphOf(const std::wstring& title) { return Placed(title, L".real-time-hint-top-close"); }

    // The tops of the boxes of the titles, in that order.
    std::vector<float> Tops(const std::vector<std::wstring>& titles)
    {
        std::vector<float> tops;
        for (const std::wstring& title : titles) {
            tops.push_back(Placed(title).top);
        }
        return tops;
    }

    // How many boxes the page holds.
    int Count()
    {
        int count = 0;
        OnShown(L".real-time-hint-frame", [&](Query found) { count = found.GetLength(); });
        return count;
    }
};

}  // namespace norvane::tessel::test
