#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/PageHarness.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// A page of the controls' tests: the page harness over a page that links the controls' shared sheet
// and a sheet of its own, page code run on the window thread with a frame drawn after it, and
// listeners that write what they heard to the harness's journal.
class ControlPage : public PageHarness {
public:
    using PageHarness::PageHarness;

    // The body markup under a sheet of the given rules; the body is 1000 x 700 of #203040.
    bool LoadBody(const std::string& body, const std::string& style = std::string())
    {
        WriteResource("/control-test.css",
                      "body { margin: 0; background-color: #203040; font-size: 13px; }\n" + style);
        return LoadFragment(body, "<link rel=\"stylesheet\" href=\"/tessel/ui/common.css\"/>"
                                  "<link rel=\"stylesheet\" href=\"/control-test.css\"/>");
    }

    // Runs fn with the shown document on the window thread, then draws a frame, so that the geometry
    // readers and the input see what it did.
    void Act(const std::function<void(const ObjectLocalPtr<dom::Document>& document)>& fn)
    {
        harness().OnWindow([&] { fn(harness().ShownDocument()); });
        harness().DrawFrame();
    }

    // The markup of the elements the selector finds, one "#N" dump each.
    std::string Dump(const std::wstring& selector)
    {
        std::wstring dump;
        OnShown(selector, [&](Query found) { dump = found.Html(false, false); });
        return Utility::ConvertString(dump);
    }

    // How many elements the selector finds.
    int Count(const std::wstring& selector)
    {
        int count = 0;
        OnShown(selector, [&](Query found) { count = found.GetLength(); });
        return count;
    }

    // A listener that writes the line to the journal.
    std::function<void(ObjectLocalPtr<dom::Event>)> Note(const std::string& line)
    {
        return [journal = harness().journal, line](ObjectLocalPtr<dom::Event>) { journal->Write(line); };
    }

    // The lines written since the last call.
    std::vector<std::string> Heard() { return harness().journal->Take(); }
};

}  // namespace norvane::tessel::test
