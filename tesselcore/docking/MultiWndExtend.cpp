/*
 * Builds a docking layout of tabbed panels from JSON and runs its tabs, resizers, floating dialogs
 * and focus marks. LayoutReader walks the JSON and calls FillWindow for panels; AddWindow on the
 * Impl makes a window and its tab for both docked and floating panels. The tree and much of the
 * state, such as a pressed close image, live in the elements' classes and data, not in the object.
 * Closing a tab takes two events: PressClose marks the image and OnMouseUp closes only a marked
 * one. Build must come first: Config and AddWindow throw without a document, while several of the
 * smaller public calls then do nothing.
 */
#include "tesselcore/docking/MultiWndExtend.h"

#include "tesselcore/docking/DialogExtend.h"
#include "tesselcore/docking/MultiWndExtendUtility.h"
#include "tesselcore/docking/detail/ExtendTree.h"
#include "tesselcore/docking/detail/LayoutJson.h"
#include "tesselcore/docking/detail/PopOutMenu.h"
#include "tesselcore/docking/detail/QuerySteps.h"
#include "tesselcore/docking/detail/ResizerDrag.h"
#include "tesselcore/docking/detail/TabDrag.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/runtime/Json.h"

#include <cmath>
#include <utility>

namespace norvane::tessel::ui {

using namespace detail::extend;

// The member functions call shared_from_this to bind handlers, so an Impl has to be owned by a
// shared_ptr, as the constructors arrange with make_shared. Such a call from Impl's own
// constructor would throw.
struct MultiWndExtend::Impl : std::enable_shared_from_this<MultiWndExtend::Impl> {
    explicit Impl(MultiWndExtend* owner) : owner(owner) {}

    MultiWndExtend* owner;
    // Null until Build; the public methods test it to tell whether the control is built.
    ObjectLocalPtr<dom::Document> document;
    WindowFactory factory;

    void BuildLayout(Query& parent, const std::shared_ptr<Json>& root);
    void FillWindow(Query& container, const std::shared_ptr<Json>& node);
    // The item's window appended to the content, hidden unless it is the first, and its new tab with
    // the label hover; an empty tab when the factory makes no window.
    Query AddWindow(Query& content, const std::shared_ptr<Json>& node, Query& window);
    void ClearBorders();
    void AddRepeater();
    // The windows of the list in a new floating panel, shown in a dialog or joined to place's panel.
    void BuildFloatingPanel(const Query& place, const std::shared_ptr<Json>& list);
    void FloatPanel(Query& panel, const std::shared_ptr<Json>& list, float preferredWidth, float preferredHeight);

    // The tab strip's handlers.
    void OnTabHover(const ObjectLocalPtr<dom::Event>& event);
    void OnTabLeave(const ObjectLocalPtr<dom::Event>& event);
    void OnCloseHover(const ObjectLocalPtr<dom::Event>& event);
    void OnCloseLeave(const ObjectLocalPtr<dom::Event>& event);
    void OnContentContextMenu(const ObjectLocalPtr<dom::Event>& event);
    void OnTitleRowChange(const ObjectLocalPtr<dom::Event>& event);
    void OnFloatingTitleRowChange(const ObjectLocalPtr<dom::Event>& event);
    void OnRepeaterMessage(const ObjectLocalPtr<dom::Event>& event);
    void RelayoutTabs();

    // The presses, releases and focus changes in the layout.
    void OnMouseDown(const ObjectLocalPtr<dom::Event>& event);
    void OnMouseUp(const ObjectLocalPtr<dom::Event>& event);
    void OnFocusIn(const ObjectLocalPtr<dom::Event>& event);
    void OnFocusOut(const ObjectLocalPtr<dom::Event>& event);
    // A press on a close image until the next release anywhere.
    void PressClose(Query image);
};

// Adds to the parent without emptying it; Build and Config empty the target first.
void MultiWndExtend::Impl::BuildLayout(Query& parent, const std::shared_ptr<Json>& root)
{
    const detail::LayoutReader reader(detail::kExtendNames,
                                      {[this](Query& container, const std::shared_ptr<Json>& node) {
                                           FillWindow(container, node);
                                       },
                                       [this] {
                                           // The reader's second callback, which MultiWnd leaves
                                           // null, does the work that concerns the whole page and
                                           // not one panel.
                                           ClearBorders();
                                           AddRepeater();
                                       }});
    reader.Build(parent, root);
}

void MultiWndExtend::Impl::FillWindow(Query& container, const std::shared_ptr<Json>& node)
{
    const std::shared_ptr<Impl> self = shared_from_this();
    Query panel = MakePanel();
    Query content = ContentOf(panel);
    Query row = TitleRowOf(panel);
    content.ContextMenu(detail::Weakly(self, &Impl::OnContentContextMenu));
    row.Custom(detail::Weakly(self, &Impl::OnTitleRowChange));
    container.Append(panel);
    for (std::uint64_t index = 0; index < node->GetLength(L"/items"); ++index) {
        Query window;
        Query tab = AddWindow(content, node->Get(L"/items")->Get(static_cast<int>(index)), window);
        // No window means nothing went into the content either, so skipping the tab keeps tabs and
        // windows paired by position.
        if (!tab) {
            continue;
        }
        // Counted in the content and not taken from the index: if item 0 makes no window and item
        // 1 does, the length is 1 after item 1, and that tab becomes the selected one. This
        // matches AddWindow, which leaves just the first window made visible.
        const bool first = detail::ElementChildren(content).GetLength() == 1;
        tab.Children(Dot(kClose))
            .MouseMove(detail::Weakly(self, &Impl::OnCloseHover))
            .MouseLeave(detail::Weakly(self, &Impl::OnCloseLeave));
        if (first) {
            tab.AddClass(kSelected);
            tab.Children(Dot(kRightSeparator)).AddClass(kSeparatorActive);
            tab.Children(Dot(kLabel)).AddClass(kLabelActive);
        }
        row.Append(tab);
    }
    // Counted before the resize element is appended, so a panel with one window gives 1 and its
    // tab grows, while two windows give 2 and neither does.
    const Query tabs = detail::ElementChildren(row);
    if (tabs.GetLength() == 1) {
        Query(tabs).AddClass(kGrow);
        // A window's wish to hide the title is followed only while it is alone; beside others the
        // title stays, since the tabs are needed to switch.
        if (HidesTitle(detail::ElementChildren(content).Eq(0))) {
            TitleOf(panel).Hide();
        }
    }
    // Any resize element already in the row goes first, so the row ends with exactly one, after
    // the last tab.
    row.Children(Dot(kResizeElement)).Detach();
    row.Append(MakeResizeElement());
}

// The tab is returned without being put in a row; that is left to the caller, which may first add
// classes and handlers. The window comes back through the reference so that the caller can read
// its settings.
Query MultiWndExtend::Impl::AddWindow(Query& content, const std::shared_ptr<Json>& node, Query& window)
{
    const detail::WindowItem item = detail::ReadWindowItem(node);
    window = detail::MakeWindow(detail::kExtendNames, factory, item);
    if (!window) {
        return Query();
    }
    // Tested before the append: content that is still empty means this window is the first, and it
    // stays visible.
    if (detail::ElementChildren(content)) {
        window.Hide();
    }
    content.Append(window);
    Query tab = MakeTab(item.name);
    const std::shared_ptr<Impl> self = shared_from_this();
    tab.MouseMove(detail::Weakly(self, &Impl::OnTabHover)).MouseLeave(detail::Weakly(self, &Impl::OnTabLeave));
    return tab;
}

void MultiWndExtend::Impl::ClearBorders()
{
    ClearBordersIn(detail::BodyOf(document));
}

void MultiWndExtend::Impl::AddRepeater()
{
    const Query body = detail::BodyOf(document);
    // One repeater serves the body. A later build that finds it adds neither a second element nor
    // a second handler.
    if (body.Find(Dot(kRepeater))) {
        return;
    }
    Query repeater = MakeRepeater();
    repeater.Custom(detail::Weakly(shared_from_this(), &Impl::OnRepeaterMessage));
    body.Find(Dot(kMainFrame)).Append(repeater);
}

// The panel is filled while detached, and only then is it decided where it goes. In a dialog the
// whole panel is used; when joined to another panel only its row and windows are handed on, and
// the shell is dropped.
void MultiWndExtend::Impl::BuildFloatingPanel(const Query& place, const std::shared_ptr<Json>& list)
{
    const std::shared_ptr<Impl> self = shared_from_this();
    Query panel = MakePanel();
    TitleOf(panel).Hide();
    Query row = TitleRowOf(panel);
    Query content = ContentOf(panel);
    row.Custom(detail::Weakly(self, &Impl::OnFloatingTitleRowChange));
    float preferredWidth = 0;
    float preferredHeight = 0;
    for (std::uint64_t index = 0; index < list->GetLength(L"/items"); ++index) {
        Query window;
        Query tab = AddWindow(content, list->Get(L"/items")->Get(static_cast<int>(index)), window);
        if (!tab) {
            continue;
        }
        // The first window that was really made speaks for the panel: its settings decide the
        // class and the preferred size, and later windows change neither. If item 0 makes no
        // window, item 1 takes that part.
        if (detail::ElementChildren(content).GetLength() == 1) {
            if (ConfigSays(window, L"/userLayout", L"false")) {
                panel.AddClass(kNotUserLayout);
            }
            preferredWidth = detail::TextNumber(window, kPreferredWidth);
            preferredHeight = detail::TextNumber(window, kPreferredHeight);
        }
        row.Append(tab);
    }
    row.Children(Dot(kResizeElement)).Detach();
    row.Append(MakeResizeElement());
    // The resize element counts: a lone tab beside it does not grow.
    const Query children = detail::ElementChildren(row);
    if (children.GetLength() == 1) {
        Query(children).AddClass(kGrow);
    }
    if (!place) {
        FloatPanel(panel, list, preferredWidth, preferredHeight);
        return;
    }
    // Into the place's panel after its last tab, as a drop on its middle does.
    MultiWndExtendUtility::HitTestWindowResult join;
    join.iHitType = 6;
    // The place may be any element within a panel, or the panel itself; the search goes upwards
    // from it. If no panel is found, nothing is inserted.
    join.qTarget = place.ClosestEx(Dot(kPanel)).Eq(0);
    Query windows = detail::ElementChildren(content);
    Query layout = MainFrameOf(owner->GetTarget());
    if (join.qTarget) {
        MultiWndExtendUtility::ProcessInsertWindow(document, row, windows, join, layout);
    }
}

void MultiWndExtend::Impl::FloatPanel(Query& panel, const std::shared_ptr<Json>& list, float preferredWidth,
                                      float preferredHeight)
{
    const Rect body = detail::BodyOf(document).OffsetRect();
    // A body of 1280 x 721 gives 640 x 361, as 360.5 is rounded away from zero.
    const float halfWidth = std::round(body.GetWidth() * 0.5f);
    const float halfHeight = std::round(body.GetHeight() * 0.5f);
    // A missing setting means resizable; a present one must read "true", and any other text turns
    // resizing off. It is read from the list's first item, whether or not that item made a window.
    const bool resizable = !list->Exist(L"/items/0/config/userResizable") ||
                           list->GetString(L"/items/0/config/userResizable", std::wstring()) == L"true";
    float width = halfWidth;
    float height = halfHeight;
    // Sizes are taken in pairs and never mixed. With "/width" 300 but no "/height" and a preferred
    // size of 500 x 400, the dialog is 500 x 400; without a preferred pair above zero it takes the
    // halves.
    if (list->Exist(L"/width") && list->Exist(L"/height")) {
        width = static_cast<float>(list->GetDouble(L"/width", halfWidth));
        height = static_cast<float>(list->GetDouble(L"/height", halfHeight));
    } else if (preferredWidth > 0 && preferredHeight > 0) {
        width = preferredWidth;
        height = preferredHeight;
    }
    panel.AddClass(kFloat);
    // Read while the row still stands in the panel; with several tabs the first label names the
    // dialog.
    const std::wstring name = TitleRowOf(panel).Find(Dot(kLabel)).Eq(0).Text();
    // The DialogExtend is gone at the end of this statement, which is fine because the frame's
    // handlers do not use it. Build has to lead the chain, since the setters and Open throw before
    // it. With the target as container, events in the dialog bubble up to the layout's handlers.
    DialogExtend(panel)
        .Build(document, owner->GetTarget())
        .SetResizable(resizable)
        .SetSize(width, height)
        .SetTitle(name.empty() ? std::wstring(kFloatingTitle) : name)
        .Open();
}

void MultiWndExtend::Impl::OnTabHover(const ObjectLocalPtr<dom::Event>& event)
{
    MarkTabHover(event);
}

void MultiWndExtend::Impl::OnTabLeave(const ObjectLocalPtr<dom::Event>& event)
{
    ClearTabHover(event);
}

void MultiWndExtend::Impl::OnCloseHover(const ObjectLocalPtr<dom::Event>& event)
{
    MarkCloseHover(event);
}

void MultiWndExtend::Impl::OnCloseLeave(const ObjectLocalPtr<dom::Event>& event)
{
    ClearCloseHover(event);
}

void MultiWndExtend::Impl::OnContentContextMenu(const ObjectLocalPtr<dom::Event>& event)
{
    detail::PopOutMenu::Open(document, event, detail::PopOutMenu::Offer::Layout);
}

void MultiWndExtend::Impl::OnFloatingTitleRowChange(const ObjectLocalPtr<dom::Event>&)
{
    // Takes the rows of the whole target, not just the one that changed, and unlike RelayoutTabs
    // leaves the close buttons alone.
    RelayoutRows(owner->GetTarget().Find(Dot(kTitleRow)));
}

void MultiWndExtend::Impl::OnTitleRowChange(const ObjectLocalPtr<dom::Event>&)
{
    RelayoutTabs();
}

void MultiWndExtend::Impl::OnRepeaterMessage(const ObjectLocalPtr<dom::Event>& event)
{
    const std::shared_ptr<Json> param = Json::Parse(detail::CustomParam(event));
    // Other messages are ignored; a missing key reads as empty text and is ignored too.
    if (param->GetString(L"/agency-message", std::wstring()) != L"agency-message") {
        return;
    }
    // The posted call may run after the control is gone, so it holds a weak pointer and does
    // nothing once the Impl has been destroyed.
    detail::PostAfterLayout(document, [weak = weak_from_this()] {
        if (const std::shared_ptr<Impl> alive = weak.lock()) {
            alive->RelayoutTabs();
        }
    });
}

void MultiWndExtend::Impl::RelayoutTabs()
{
    Query rows = owner->GetTarget().Find(Dot(kTitleRow));
    MultiWndExtendUtility::TabsLayoutChange(rows);
    MultiWndExtendUtility::HideOnlyOneContainerCloseBtn(rows, document);
    // Runs last, so the tabs of these rows end up shown whatever the two calls before it did to
    // them.
    rows.Find(Dot(kTab)).Show();
}

void MultiWndExtend::Impl::OnMouseDown(const ObjectLocalPtr<dom::Event>& event)
{
    Query target(event->GetTarget());
    if (target.HasClass(kResizer)) {
        detail::ResizerDrag::Start(document, event);
    } else if (target.HasClass(kCloseImage)) {
        PressClose(target);
    } else if (target.HasClass(kTab) || target.Parent(L"").HasClass(kTab)) {
        // The tab is selected before the drag starts, so a plain press without movement already
        // switches windows.
        MultiWndExtendUtility::SelectTabItem(document, target);
        MultiWndExtendUtility::ProcessSelectWindow(target, false);
        detail::TabDrag::Start(document, owner->GetTarget(), event);
    }
}

void MultiWndExtend::Impl::PressClose(Query image)
{
    Query images = image.Closest(Dot(kTab)).Find(Dot(kCloseImage));
    images.RemoveClass(kCloseHover).AddClass(kCloseClick).Data(kCloseDown, Variant(L"true"));
    // The uuid does three jobs: it finds the image again at the release, tags the listener, and
    // lets the listener unbind itself. Capturing this text instead of the image keeps the listener
    // from holding the element.
    const std::wstring uuid = images ? images.Uuid() : std::wstring();
    // At the document in the capture phase, so that it runs before the layout's own release handler.
    Query(document).MouseUp(
        [uuid](ObjectLocalPtr<dom::Event> release) {
            // The listener is bound to the document, so the current target is the document,
            // whatever element the button was released over.
            const ObjectLocalPtr<dom::Document> page = release->GetCurrentTarget().Cast<dom::Document>();
            Query current(page);
            Query pressed(page, L"$" + uuid);
            // The pressed look ends with any release, on the image or elsewhere.
            pressed.RemoveClass(std::wstring(kCloseHover) + L" " + kCloseClick);
            // Released elsewhere, the press is over: a later release on the image closes nothing.
            if (Query(release->GetTarget()) != pressed) {
                pressed.Data(kCloseDown, Variant());
            }
            if (!uuid.empty()) {
                // Makes the listener serve a single release. Type, tag and capture flag must be
                // those it was bound with, or it would stay and run again on later releases.
                current.Unbind(dom::EventType::MouseUp, uuid, true);
            }
        },
        true, uuid);
}

// Second half of a close. The document listener from PressClose has run by now: after a press on
// one tab's image and a release on another's, the first has lost its mark and the second never had
// one, so neither closes.
void MultiWndExtend::Impl::OnMouseUp(const ObjectLocalPtr<dom::Event>& event)
{
    Query target(event->GetTarget());
    if (!target.HasClass(kCloseImage)) {
        return;
    }
    // A tab counts once for every container around it.
    if (detail::BodyOf(document).Find(Dot(kContainer)).Find(Dot(kTab)).GetLength() <= 1) {
        return;
    }
    const Variant down = target.Find(Dot(kCloseImage)).Data(kCloseDown);
    if (!down.IsString() || down.GetString() != L"true") {
        return;
    }
    // Cleared before the close, so that one press cannot close twice.
    target.Data(kCloseDown, Variant());
    MultiWndExtendUtility::ProcessCloseWindow(document, target);
    ClearBorders();
}

void MultiWndExtend::Impl::OnFocusIn(const ObjectLocalPtr<dom::Event>& event)
{
    const Query target(event->GetTarget());
    const Query container = target.ClosestEx(Dot(kContainer));
    const Query dialog = target.ClosestEx(L".tessel-ui-dialog-extend");
    // Focus on something outside both leaves the present marks as they are.
    if (!dialog && !container) {
        return;
    }
    const Query body = detail::BodyOf(document);
    // The marks are removed throughout the body before new ones are set, so a dialog and a docked
    // container are not marked at the same time. A new kind of mark has to be added to this list,
    // or it would stay behind when focus moves.
    for (const wchar_t* mark :
         {L"tessel-ui-dialog-extend-title-select", L"tessel-ui-dialog-extend-title-right-buttons-select",
          L"tessel-ui-dialog-extend-title-select-min", L"tessel-ui-dialog-extend-title-right-buttons-select-min",
          kContainerActive}) {
        body.Find(L"." + std::wstring(mark)).RemoveClass(mark);
    }
    // The dialog takes precedence: for a container floating in a dialog, the dialog's title is
    // marked and not the container.
    if (!dialog) {
        container.Find(Dot(kContainer)).AddClass(kContainerActive);
        return;
    }
    // A minimised dialog gets the "-min" variants of both classes, which is why the list above
    // clears two pairs.
    const bool minimised = static_cast<bool>(target.ClosestEx(L".tessel-ui-dialog-extend-min-status"));
    dialog.Find(L".tessel-ui-dialog-extend-title")
        .AddClass(minimised ? L"tessel-ui-dialog-extend-title-select-min" : L"tessel-ui-dialog-extend-title-select");
    dialog.Find(L".tessel-ui-dialog-extend-title-right-buttons")
        .AddClass(minimised ? L"tessel-ui-dialog-extend-title-right-buttons-select-min"
                            : L"tessel-ui-dialog-extend-title-right-buttons-select");
}

// Marks are kept when focus leaves; the next OnFocusIn inside a container or dialog clears them.
void MultiWndExtend::Impl::OnFocusOut(const ObjectLocalPtr<dom::Event>&) {}

MultiWndExtend::MultiWndExtend() : impl_(std::make_shared<Impl>(this)) {}

MultiWndExtend::MultiWndExtend(Query& target) : AttachableControl(target), impl_(std::make_shared<Impl>(this)) {}

MultiWndExtend::MultiWndExtend(Query&& target)
    : AttachableControl(std::move(target)), impl_(std::make_shared<Impl>(this))
{
}

MultiWndExtend::~MultiWndExtend() = default;

MultiWndExtend& MultiWndExtend::Build(ObjectLocalPtr<dom::Document>& document, const WindowFactory& factory,
                                      const std::wstring& layout)
{
    RequireTarget();
    impl_->document = document;
    impl_->factory = factory;
    // Bound to the target itself, so they outlast the emptying of its children, and Config need
    // not bind them again.
    GetTarget()
        .MouseDown(detail::Weakly(impl_, &Impl::OnMouseDown))
        .MouseUp(detail::Weakly(impl_, &Impl::OnMouseUp))
        .FocusIn(detail::Weakly(impl_, &Impl::OnFocusIn))
        .FocusOut(detail::Weakly(impl_, &Impl::OnFocusOut));
    // Parsed before the target is emptied: if the parse throws, the old children remain, though
    // the document, factory and handlers are already set.
    const std::shared_ptr<Json> root = Json::Parse(layout);
    GetTarget().Empty();
    impl_->BuildLayout(GetTarget(), root);
    return *this;
}

MultiWndExtend& MultiWndExtend::Config(const std::wstring& layout)
{
    RequireBuilt(static_cast<bool>(impl_->document));
    // As in Build, parsing comes before emptying, so a throw here leaves the present layout
    // standing.
    const std::shared_ptr<Json> root = Json::Parse(layout);
    GetTarget().Empty();
    Query frame = MainFrameOf(GetTarget());
    if (frame) {
        // The list is data on the main frame and not a child of the target, so Empty does not
        // remove it; left in place, it would outlive the dialogs emptied out with the target.
        frame.Data(L"min-list", Variant());
    }
    impl_->BuildLayout(GetTarget(), root);
    // Goes over the title rows of the whole main frame once the layout stands. A title is hidden
    // where the panel's one window asks for it; with two or more windows it is left as it is.
    for (const Query::NodeHandle& node : frame.Find(Dot(kTitleRow)).Get()) {
        const Query panel = Query(node).Closest(Dot(kPanel));
        const Query windows = detail::ElementChildren(ContentOf(panel));
        if (HidesTitle(windows.Eq(0)) && windows.GetLength() == 1) {
            TitleOf(panel).Hide();
        }
    }
    return *this;
}

std::wstring MultiWndExtend::Config()
{
    RequireBuilt(static_cast<bool>(impl_->document));
    return detail::WriteLayout(detail::kExtendNames, GetTarget());
}

void MultiWndExtend::PopWindow(Query tab)
{
    // Before a Build this does nothing, where Config and AddWindow would throw.
    if (impl_->document) {
        MultiWndExtendUtility::PopWindow(impl_->document, tab, tessel::Offset(-100, -100));
    }
}

void MultiWndExtend::AmendLayout()
{
    if (!impl_->document) {
        return;
    }
    // Works on the main frames found in the body and not just on this control's target.
    const Query frames = detail::BodyOf(impl_->document).Find(Dot(kMainFrame));
    const Query vertical = frames.Find(Dot(kResizerVertical));
    for (const Query::NodeHandle& resizer : vertical.Get()) {
        // Each call also gets the total number of resizers of its direction, counted once before
        // the loop.
        MultiWndExtendUtility::AmendVerticalLayout(Query(resizer), vertical.GetLength());
    }
    const Query horizontal = frames.Find(Dot(kResizerHorizontal));
    for (const Query::NodeHandle& resizer : horizontal.Get()) {
        MultiWndExtendUtility::AmendHorizontalLayout(Query(resizer), horizontal.GetLength());
    }
    // Set after both passes, so whatever reacts to the attribute finds the amended sizes.
    frames.Find(Dot(kRepeater)).Find(Dot(kRelay)).Attr(kChange, L"true");
}

void MultiWndExtend::AmendTab()
{
    // Needs only the target, so there is no check for a document here.
    Query rows = MainFrameOf(GetTarget()).Find(Dot(kTitleRow));
    MultiWndExtendUtility::TabsLayoutChange(rows);
}

void MultiWndExtend::HideOnlyOneContainerCloseBtn()
{
    if (impl_->document) {
        MultiWndExtendUtility::HideOnlyOneContainerCloseBtn(MainFrameOf(GetTarget()).Find(Dot(kContainer)),
                                                          impl_->document);
    }
}

void MultiWndExtend::AmendFrameHeight()
{
    if (impl_->document) {
        MultiWndExtendUtility::AmendFrameHeight(detail::BodyOf(impl_->document));
    }
}

MultiWndExtend& MultiWndExtend::AddWindow(std::wstring json)
{
    return AddWindow(std::move(json), Query());
}

MultiWndExtend& MultiWndExtend::AddWindow(std::wstring json, Query place)
{
    RequireBuilt(static_cast<bool>(impl_->document));
    // An empty place gives a new dialog; otherwise the windows join the panel around it.
    impl_->BuildFloatingPanel(place, Json::Parse(json));
    return *this;
}

MultiWndExtend& MultiWndExtend::Empty()
{
    // Takes out only the top containers, whereas Config(layout) empties the target of all its
    // children.
    detail::TopContainers(detail::kExtendNames, GetTarget()).Detach();
    return *this;
}

bool MultiWndExtend::IsEmpty()
{
    return !detail::TopContainers(detail::kExtendNames, GetTarget());
}

}  // namespace norvane::tessel::ui
