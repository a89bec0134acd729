#pragma once

#include "tesselcore/docking/DialogExtend.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/Node.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/ui/tests/ControlPage.h"

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel {

inline void PrintTo(const Rect& rect, std::ostream* out)
{
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

namespace test {

// A position in page pixels, comparable and printable.
using Spot = std::pair<float, float>;

inline Spot TopLeft(const Rect& box)
{
    return {box.left, box.top};
}

// A page of the docking dialog's tests: the control page over a body whose ".main-frame" is 1000 x 700
// at the origin, and the dialogs made on it, which live on the window thread until the page goes. A
// dialog is named by the id of its content element.
class DockPage : public ControlPage {
public:
    using DocumentHandle = ObjectLocalPtr<dom::Document>;
    using Setup = std::function<void(ui::DialogExtend& dialog, const DocumentHandle& document)>;

    explicit DockPage(PageHarness::Settings settings = PageHarness::Settings()) : ControlPage(settings) {}
    ~DockPage() { harness().OnWindow([this] { dialogs_.clear(); }); }

    // The main frame holding the markup, followed by the body's other markup, under the sheet's extra
    // rules; the frame's own rule and the contents' come first, so that the extra rules can change them.
    bool LoadMainFrame(const std::string& inside = std::string(), const std::string& style = std::string(),
                       const std::string& outside = std::string())
    {
        return LoadBody("<div class=\"main-frame\">" + inside + "</div>" + outside,
                        ".main-frame { position: absolute; left: 0px; top: 0px; width: 1000px; height: 700px; }\n"
                        ".dock-content { flex-grow: 1; }\n" +
                            style);
    }

    // A dialog around a new content element "#<id>", made by setup, by default Build(document).
    void Make(const std::wstring& id, const Setup& setup = Setup())
    {
        Act([&](const DocumentHandle& document) {
            auto dialog = std::make_unique<ui::DialogExtend>(
                Query(L"<div id=\"" + id + L"\" class=\"dock-content\">" + id + L"</div>"));
            if (setup) {
                setup(*dialog, document);
            } else {
                dialog->Build(document);
            }
            dialogs_.push_back({id, std::move(dialog)});
        });
    }

    // Runs fn on the window thread with the dialog made before, then draws a frame.
    void With(const std::wstring& id, const Setup& fn)
    {
        Act([&](const DocumentHandle& document) { fn(DialogOf(id), document); });
    }

    // Window thread only: the frame root around the content "#<id>", in the document or not.
    Query FrameOf(const std::wstring& id)
    {
        const Query content = DialogOf(id).GetTarget();
        return content.Closest(L".tessel-ui-dialog-extend-frame").Add(content.Closest(L".wispui-DialogExtend-frame"));
    }
    // Window thread only: the dialog box, the frame root's child.
    Query DialogBox(const std::wstring& id) { return FrameOf(id).Children(); }
    // Window thread only: the elements of the selector in the dialog's frame.
    Query PartOf(const std::wstring& id, const std::wstring& selector) { return FrameOf(id).Find(selector); }

    // Runs fn with the elements of the selector in the dialog's frame on the window thread.
    void OnPart(const std::wstring& id, const std::wstring& selector, const std::function<void(Query)>& fn)
    {
        harness().OnWindow([&] { fn(PartOf(id, selector)); });
    }

    // The markup of the dialog's frame, one "#1" dump.
    std::string FrameDump(const std::wstring& id)
    {
        std::wstring dump;
        harness().OnWindow([&] { dump = FrameOf(id).Html(false, false); });
        return Utility::ConvertString(dump);
    }

    // The laid-out border box of the dialog box.
    Rect BoxRect(const std::wstring& id)
    {
        Rect box;
        harness().OnWindow([&] { box = DialogBox(id).OffsetRect(); });
        return box;
    }

    // A data value of the first element of the selector in the dialog's frame, or in the page for an
    // empty id; null for none.
    Variant DataOf(const std::wstring& id, const std::wstring& selector, const std::wstring& name)
    {
        Variant value;
        harness().OnWindow([&] {
            const Query found = id.empty() ? Query(harness().ShownDocument(), selector) : PartOf(id, selector);
            value = found.Data(name);
        });
        return value;
    }
    Variant MainFrameData(const std::wstring& name) { return DataOf(std::wstring(), L".main-frame", name); }

    // The text of the first element of the selector in the dialog's frame.
    std::string PartText(const std::wstring& id, const std::wstring& selector)
    {
        std::wstring text;
        OnPart(id, selector, [&](Query found) { text = found.Text(); });
        return Utility::ConvertString(text);
    }

    // A user's click at the centre of the first element of the selector in the dialog's frame.
    void ClickPart(const std::wstring& id, const std::wstring& selector)
    {
        Rect part;
        OnPart(id, selector, [&](Query found) { part = found.OffsetRect(); });
        Click((part.left + part.right) / 2, (part.top + part.bottom) / 2);
    }

    // A click event sent straight to the first element of the selector in the dialog's frame, with no
    // press or release before it.
    void SendClick(const std::wstring& id, const std::wstring& selector)
    {
        Act([&](const DocumentHandle&) {
            const ObjectLocalPtr<dom::MouseEvent> click(new dom::MouseEvent(dom::EventType::Click, true, true));
            click->SetTarget(PartOf(id, selector).Get(0));
            dom::PropagateEvent(click);
        });
    }

private:
    struct Made {
        std::wstring id;
        std::unique_ptr<ui::DialogExtend> dialog;
    };

    ui::DialogExtend& DialogOf(const std::wstring& id)
    {
        for (Made& made : dialogs_) {
            if (made.id == id) {
                return *made.dialog;
            }
        }
        throw std::out_of_range("no dialog around #" + Utility::ConvertString(id));
    }

    std::vector<Made> dialogs_;
};

}  // namespace test
}  // namespace norvane::tessel
