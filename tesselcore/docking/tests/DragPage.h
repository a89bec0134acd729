#pragma once

#include "tesselcore/docking/MultiWndExtend.h"
#include "tesselcore/docking/UIObjectFactory.h"

#include "DockPage.h"

#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// The page of the dialog drag's tests: the dock page, whose main frame can hold a docking layout, by
// default of two panels side by side with the windows "#w-a" and "#w-b", built from its layout JSON
// with the layout's change element registered. Dialogs are named by a selector of an element inside them, so that those
// the layout makes count as well as those the tests make.
class DragPage : public DockPage {
public:
    explicit DragPage(PageHarness::Settings settings = PageHarness::Settings()) : DockPage(settings)
    {
        RegisterObjectFactory(std::make_shared<UIObjectFactory>());
    }
    ~DragPage()
    {
        harness().OnWindow([this] { layout_.reset(); });
    }

    // Two windows side by side, "a" and "b", equally wide.
    static constexpr const wchar_t* kTwoPanels =
        L"{\"layout\":\"horizontal\",\"items\":[{\"layout\":\"window\",\"items\":[{\"id\":\"a\",\"name\":\"A\"}]},"
        L"{\"layout\":\"window\",\"items\":[{\"id\":\"b\",\"name\":\"B\"}]}]}";

    bool LoadLayout(const std::wstring& json = kTwoPanels, const std::string& style = std::string())
    {
        if (!LoadMainFrame(std::string(), ".main-frame { flex-direction: row; }\n"
                                          ".tessel-ui-multiwnd-extend-container { border: 0px solid #000000; }\n"
                                          ".window { flex-grow: 1; }\n" +
                                              style)) {
            return false;
        }
        Act([this, &json](const DocumentHandle& shown) {
            ObjectLocalPtr<dom::Document> document = shown;
            layout_ = std::make_unique<ui::MultiWndExtend>(Query(document, L".main-frame"));
            layout_->Build(document, &MakeWindow, json);
        });
        return true;
    }

    // The window "#w-c" popped out of the layout: a floating panel in a resizable 400 x 300 dialog,
    // moved to (300, 200); with a second tab, the window "#w-d" beside it.
    void PopOut(bool twoTabs = false)
    {
        Act([this, twoTabs](const DocumentHandle& document) {
            layout_->AddWindow(std::wstring(L"{\"width\":400,\"height\":300,\"items\":[{\"id\":\"c\",\"name\":\"C\"}") +
                               (twoTabs ? L",{\"id\":\"d\",\"name\":\"D\"}]}" : L"]}"));
            Query(document, L"#w-c").Closest(L".tessel-ui-dialog-extend").Offset(Offset(300, 200));
        });
    }

    // A dialog "#<id>" of 400 x 300 at (300, 200), built into the main frame and opened.
    void MakeAt(const std::wstring& id, float x = 300, float y = 200, bool modal = false)
    {
        Make(id, [x, y, modal](ui::DialogExtend& dialog, const DocumentHandle& document) {
            dialog.Build(document).SetSize(400, 300).SetModal(modal).Open();
            Query(dialog.GetTarget()).Closest(L".tessel-ui-dialog-extend").Offset(Offset(x, y));
        });
    }

    // Window thread only: the dialog box around the element of the selector.
    Query BoxAround(const std::wstring& inside)
    {
        return Query(harness().ShownDocument(), inside).Closest(L".tessel-ui-dialog-extend");
    }

    Rect DialogRect(const std::wstring& inside)
    {
        Rect box;
        harness().OnWindow([&] { box = BoxAround(inside).OffsetRect(); });
        return box;
    }
    Variant DialogData(const std::wstring& inside, const std::wstring& name)
    {
        Variant value;
        harness().OnWindow([&] { value = BoxAround(inside).Data(name); });
        return value;
    }
    // Whether the first element of the selector inside the dialog, the box itself for an empty one, has
    // the class.
    bool DialogHas(const std::wstring& inside, const std::wstring& selector, const std::wstring& name)
    {
        bool has = false;
        harness().OnWindow([&] {
            const Query box = BoxAround(inside);
            has = (selector.empty() ? box : box.Find(selector).Eq(0)).HasClass(name);
        });
        return has;
    }

    // A point on the dialog's title, left of its buttons.
    Spot TitleSpot(const std::wstring& inside)
    {
        Rect title;
        harness().OnWindow([&] { title = BoxAround(inside).Find(L".tessel-ui-dialog-extend-title").OffsetRect(); });
        return {title.left + 40, (title.top + title.bottom) / 2};
    }
    // The centre of the first element of the selector inside the dialog.
    Spot PartSpot(const std::wstring& inside, const std::wstring& selector)
    {
        Rect part;
        harness().OnWindow([&] { part = BoxAround(inside).Find(selector).OffsetRect(); });
        return {(part.left + part.right) / 2, (part.top + part.bottom) / 2};
    }

    // A user's drag: the press, the moves, and the release at the last point unless held.
    void Drag(const Spot& from, const std::vector<Spot>& moves, bool release = true)
    {
        MouseDown(from.first, from.second);
        for (const Spot& to : moves) {
            MouseMove(to.first, to.second);
        }
        if (release) {
            const Spot& end = moves.empty() ? from : moves.back();
            MouseUp(end.first, end.second);
        }
    }

    // The laid-out box of the first element of the selector in the page, and whether it is shown.
    Rect RectOf(const std::wstring& selector)
    {
        Rect box;
        OnShown(selector, [&](Query found) { box = found.Eq(0).OffsetRect(); });
        return box;
    }
    bool Shown(const std::wstring& selector)
    {
        bool shown = false;
        OnShown(selector, [&](Query found) { shown = found && !found.Eq(0).IsDisplayNone(); });
        return shown;
    }

private:
    static Query MakeWindow(const std::wstring& id, const std::wstring&)
    {
        return Query(L"<div id=\"w-" + id + L"\" class=\"window\">" + id + L"</div>");
    }

    std::unique_ptr<ui::MultiWndExtend> layout_;
};

// The selector of a drag indicator by the end of its class.
inline std::wstring Indicator(const std::wstring& which)
{
    return L".tessel-ui-multiwnd-extend-drag-indicator-" + which;
}

}  // namespace norvane::tessel::test
