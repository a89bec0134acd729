/*
 * Reads the hint boxes of a page through the harness and flattens each into one line of text, so
 * that a test can compare them as plain strings, in the order the query yields them.
 */
#include "varselex/testing/ShownHints.h"

#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Utility.h"

namespace norvane::tessel::test {

std::vector<std::string> ShownHints(PageHarness& harness)
{
    std::vector<std::string> hints;
    harness.OnShown(L".real-time-hint-frame", [&](Query boxes) {
        for (int i = 0; i < boxes.GetLength(); ++i) {
            const Query box = boxes.Eq(i);
            const std::wstring glyph = box.Find(L".real-time-hint-top-icon").Text();
            // A box with the icon \xe6a9, the title "Save" and the content "Failed" becomes
            // "Save|Failed|2".
            const int type = glyph == L"\xe6a8" ? 1 : glyph == L"\xe6a9" ? 2 : glyph == L"\xe6af" ? 3 : glyph == L"\xe6a7" ? 4 : 0;
            hints.push_back(Utility::ConvertString(box.Find(L".real-time-hint-top-title").Text() + L"|" +
                                                   box.Find(L".real-time-hint-content").Text()) +
                            "|" + std::to_string(type));
        }
    });
    return hints;
}

}  // namespace norvane::tessel::test
