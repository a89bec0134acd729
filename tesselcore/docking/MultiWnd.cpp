/*
 * Builds a split-and-tab layout from JSON inside the target and serves it with handlers bound to
 * the target itself, which decide by the class of the element an event came from. Build stores the
 * document and the factory, binds the handlers and makes the tree. Later calls reuse those two, so
 * a non-null document is what counts as built. The layout is kept only in the elements: Config()
 * writes its JSON from the target, and IsEmpty looks there too. AddWindow fills a detached panel
 * first, then either hands its tabs and windows to an existing panel or opens it in a dialog under
 * the target.
 */
#include "tesselcore/docking/MultiWnd.h"

#include "tesselcore/docking/detail/LayoutDrag.h"
#include "tesselcore/docking/detail/LayoutJson.h"
#include "tesselcore/docking/detail/MultiWndTree.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/docking/detail/SplitResize.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/ui/Dialog.h"

#include <cmath>
#include <utility>

namespace norvane::tessel::ui {

namespace mw = detail::multiwnd;

struct MultiWnd::Impl {
    explicit Impl(MultiWnd* owner) : owner(owner) {}

    // Asked for its target when a handler or a build needs it. The object cannot be copied, so
    // this address stays right while the object lives.
    MultiWnd* owner;
    // Null until Build; Config and AddWindow test it to know whether there has been one.
    ObjectLocalPtr<dom::Document> document;
    WindowFactory factory;

    void BuildLayout(const std::shared_ptr<Json>& root)
    {
        const detail::LayoutReader reader(detail::kMultiWndNames,
                                          {[this](Query& container, const std::shared_ptr<Json>& node) {
                                               Query panel = mw::MakePanel();
                                               container.Append(panel);
                                               mw::FillPanel(panel, node, factory);
                                           },
                                           nullptr});
        // Callers pass a root that is already parsed, so if parsing throws, the old children are
        // still in place.
        owner->GetTarget().Empty();
        reader.Build(owner->GetTarget(), root);
    }

    void OnMouseDown(const ObjectLocalPtr<dom::Event>& event);
    void OnFocusIn(const ObjectLocalPtr<dom::Event>& event);
    void OnFocusOut(const ObjectLocalPtr<dom::Event>& event);
    // A floating panel's dialog takes the selected window's preferred size, when it has one.
    static void FitFloatingDialog(const Query& node);

    // The dialog's size: the list's own, else the window's preferred one, else half the body.
    Size FloatingSize(const std::shared_ptr<Json>& list, const mw::Preferred& preferred) const
    {
        // A body of 1001 x 700 gives halves of 501 x 350, as std::round takes 500.5 away from
        // zero.
        const Rect body = detail::BodyOf(document).OffsetRect();
        const float halfWidth = std::round(body.GetWidth() / 2);
        const float halfHeight = std::round(body.GetHeight() / 2);
        // Both keys are needed: a list with "/width" alone falls through to the preferred size or
        // the halves.
        if (list->Exist(L"/width") && list->Exist(L"/height")) {
            return {static_cast<float>(list->GetDouble(L"/width", halfWidth)),
                    static_cast<float>(list->GetDouble(L"/height", halfHeight))};
        }
        if (preferred.width > 0) {
            return {preferred.width, preferred.height};
        }
        return {halfWidth, halfHeight};
    }
};

void MultiWnd::Impl::OnMouseDown(const ObjectLocalPtr<dom::Event>& event)
{
    // The handler sits on the target, so the pressed element is read from the event and its class
    // picks the action.
    const Query target(event->GetTarget());
    if (target.HasClass(mw::kResizer)) {
        mw::SplitResize::Start(document, event);
    } else if (target.HasClass(mw::kClose)) {
        mw::CloseTitleItem(target);
    } else if (target.HasClass(mw::kTab) || target.Parent(L"").HasClass(mw::kTab)) {
        // Selection comes first because FitFloatingDialog finds the window through the tab marked
        // as selected.
        mw::SelectTitleItem(target);
        mw::LayoutDrag::Start(document, owner->GetTarget(), event, false);
        if (target.Closest(L"." + std::wstring(mw::kPanel)).HasClass(mw::kFloat)) {
            FitFloatingDialog(target);
        }
    } else if (target.HasClass(mw::kTitleRow)) {
        mw::LayoutDrag::Start(document, owner->GetTarget(), event, true);
    }
}

void MultiWnd::Impl::FitFloatingDialog(const Query& node)
{
    const Query row = node.Closest(L"." + std::wstring(mw::kTitleRow));
    // Tabs and windows are paired by position: with the third tab selected the index is 2, and the
    // content's child 2 is the window measured. Code that reorders one list must reorder the
    // other.
    const int selected = mw::IndexInParent(row.Children(L"." + std::wstring(mw::kSelected)).Eq(0));
    const Query window = node.Closest(L"." + std::wstring(mw::kPanel)).Children(L"." + std::wstring(mw::kContent)).Children(L"").Eq(selected);
    const mw::Preferred preferred = mw::PreferredOf(window);
    if (preferred.width > 0) {
        node.Closest(L".tessel-ui-dialog").Width(preferred.width).Height(preferred.height);
    }
}

void MultiWnd::Impl::OnFocusIn(const ObjectLocalPtr<dom::Event>& event)
{
    Query(event->GetTarget())
        .Closest(L"." + std::wstring(mw::kPanel))
        .Children(L"." + std::wstring(mw::kPanelTitle))
        .Find(L"." + std::wstring(mw::kSelected))
        .AddClass(mw::kActive);
}

// When focus only moves inside one panel, the OnFocusIn for the new element puts the mark back.
void MultiWnd::Impl::OnFocusOut(const ObjectLocalPtr<dom::Event>& event)
{
    Query(event->GetTarget())
        .Closest(L"." + std::wstring(mw::kPanel))
        .Children(L"." + std::wstring(mw::kPanelTitle))
        .Find(L"." + std::wstring(mw::kSelected))
        .RemoveClass(mw::kActive);
}

MultiWnd::MultiWnd() : impl_(std::make_shared<Impl>(this)) {}

MultiWnd::MultiWnd(Query& target) : AttachableControl(target), impl_(std::make_shared<Impl>(this)) {}

MultiWnd::MultiWnd(Query&& target) : AttachableControl(std::move(target)), impl_(std::make_shared<Impl>(this)) {}

MultiWnd::~MultiWnd() = default;

MultiWnd& MultiWnd::Build(ObjectLocalPtr<dom::Document>& document, const WindowFactory& factory,
                          const std::wstring& layout)
{
    RequireTarget();
    // Both are stored before BuildLayout, whose panel callback passes the factory on.
    impl_->document = document;
    impl_->factory = factory;
    // Bound to the target and not to its children, so the handlers outlast the Empty in
    // BuildLayout, and Config can replace the layout without binding again.
    GetTarget()
        .MouseDown(detail::Weakly(impl_, &Impl::OnMouseDown))
        .FocusIn(detail::Weakly(impl_, &Impl::OnFocusIn), true)
        .FocusOut(detail::Weakly(impl_, &Impl::OnFocusOut), true);
    impl_->BuildLayout(Json::Parse(layout));
    return *this;
}

MultiWnd& MultiWnd::Config(const std::wstring& layout)
{
    RequireBuilt(static_cast<bool>(impl_->document));
    impl_->BuildLayout(Json::Parse(layout));
    return *this;
}

std::wstring MultiWnd::Config()
{
    RequireBuilt(static_cast<bool>(impl_->document));
    return detail::WriteLayout(detail::kMultiWndNames, GetTarget());
}

MultiWnd& MultiWnd::AddWindow(std::wstring json)
{
    return AddWindow(std::move(json), Query());
}

MultiWnd& MultiWnd::AddWindow(std::wstring json, Query panel)
{
    RequireBuilt(static_cast<bool>(impl_->document));
    const std::shared_ptr<Json> list = Json::Parse(json);
    Query added = mw::MakePanel();
    const mw::Preferred preferred = mw::FillPanel(added, list, impl_->factory);
    if (panel) {
        // A panel without tabs offers nothing to join beside, so the call then ends with the new
        // windows unplaced.
        const Query last = panel.Children(L"." + std::wstring(mw::kPanelTitle)).Find(L"." + std::wstring(mw::kTab)).Eq(-1);
        if (last) {
            mw::JoinBesideTab(added.Find(L"." + std::wstring(mw::kTab)),
                              detail::ElementChildren(added.Children(L"." + std::wstring(mw::kContent))), last, true);
        }
        return *this;
    }
    const Size size = impl_->FloatingSize(list, preferred);
    // OnMouseDown looks for this class before it fits the dialog to the selected window.
    added.AddClass(mw::kFloat);
    // The target is the dialog's container, so presses and focus changes in a floating panel reach
    // the same handlers as those in the layout.
    Dialog(added)
        .Build(impl_->document, GetTarget())
        .SetResizable(true)
        .SetSize(size.width, size.height)
        .SetTitle(L"浮动窗口")
        .Open();
    return *this;
}

MultiWnd& MultiWnd::Empty()
{
    detail::TopContainers(detail::kMultiWndNames, GetTarget()).Detach();
    return *this;
}

bool MultiWnd::IsEmpty()
{
    return !detail::TopContainers(detail::kMultiWndNames, GetTarget());
}

}  // namespace norvane::tessel::ui
