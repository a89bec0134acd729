/*
 * Makes and operates the floating title-bar frame that the dialog and the toast share. A table of
 * class names and markup, picked by the Control type, drives it: Build and Build2 turn one of the
 * two templates into a new frame, move the target's nodes into its content area and bind handlers
 * that do not need the control object. The setters then change the stored frame and Open puts it
 * into the page, so these need a Build first. Close needs just a target and looks for the frame
 * from there.
 */
#include "tesselcore/ui/TitledFrame.h"

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/ui/Dialog.h"
#include "tesselcore/ui/Toast.h"
#include "tesselcore/ui/detail/EdgeResize.h"
#include "tesselcore/ui/detail/FrameDrag.h"
#include "tesselcore/ui/detail/FrameState.h"

#include <utility>

namespace norvane::tessel::ui {

namespace detail {

namespace {

// Both builds write this size straight into the state fields and not through SetSize, so a size
// set for an earlier frame is replaced and has to be set again after the new Build.
constexpr float kBuiltWidth = 600;
constexpr float kBuiltHeight = 400;

// The class names of one control of the family, all made from its two prefixes, and its templates.
struct TitledFrameNames {
    // The order of the fields matters: both tables below fill them by position, so a field added
    // or moved here needs the same change there.
    const wchar_t* markup;
    const wchar_t* olderMarkup;
    // The box class of the newer template, "tessel-ui-dialog" for the dialog, and the older one's.
    std::wstring box;
    std::wstring olderBox;
    // What the older close glyph logs before the frame's markup.
    const wchar_t* closeLog;

    // Gives a bare class name without the dot of a selector, so callers wrap it in ClassSelector
    // to search: "tessel-ui-dialog" and "-title" give "tessel-ui-dialog-title".
    std::wstring Of(const wchar_t* part) const { return box + part; }
    std::wstring OlderOf(const wchar_t* part) const { return olderBox + part; }
};

// There is no general definition, so a further control type needs its own specialization, placed
// before the member templates that use it, and its own instantiation at the end.
template <typename Control>
const TitledFrameNames& NamesOf();

template <>
const TitledFrameNames& NamesOf<Dialog>()
{
    // Static, so the table is made at the first call and lasts until the program ends; the states
    // and the older close handler keep references to it. The class names inside both markups have
    // to agree with the two prefixes, because the parts are found by prefix plus part.
    static const TitledFrameNames names{
        L"<div class=\"tessel-ui-dialog-frame\"><div class=\"tessel-ui-dialog\" tabindex=\"-1\">"
        L"<div class=\"tessel-ui-dialog-border\" tabindex=\"-1\"><div class=\"tessel-ui-dialog-title\">"
        L"<div class=\"tessel-ui-dialog-title-label\"></div><div class=\"tessel-ui-dialog-title-button\">&#xe6a6;</div>"
        L"</div><div class=\"tessel-ui-dialog-content\"></div><div class=\"tessel-ui-dialog-subtitle\"></div>"
        L"</div></div></div>",
        L"<div class=\"wispui-dialog-frame\"><div class=\"wispui-dialog\" tabindex=\"-1\">"
        L"<div class=\"wispui-dialog-title\"><div class=\"wispui-dialog-title-label\"></div>"
        L"<div class=\"wispui-dialog-title-button\">&#xe036;</div></div><div class=\"wispui-dialog-content\"></div>"
        L"<div class=\"wispui-dialog-subtitle\"></div></div></div>",
        L"tessel-ui-dialog",
        L"wispui-dialog",
        L"ui::Dialog close by Dialog::Build::TitleButton ",
    };
    return names;
}

template <>
const TitledFrameNames& NamesOf<Toast>()
{
    // The older prefix has a capital T, which markup and lookups have to spell alike:
    // OlderOf(L"-frame") gives "wispui-Toast-frame".
    static const TitledFrameNames names{
        L"<div class=\"tessel-ui-toast-frame\"><div class=\"tessel-ui-toast\" tabindex=\"-1\">"
        L"<div class=\"tessel-ui-toast-border\" tabindex=\"-1\"><div class=\"tessel-ui-toast-title\">"
        L"<div class=\"tessel-ui-toast-title-label\"></div><div class=\"tessel-ui-toast-title-button\">&#xe6a6;</div>"
        L"</div><div class=\"tessel-ui-toast-content\"></div><div class=\"tessel-ui-toast-subtitle\"></div>"
        L"</div></div></div>",
        L"<div class=\"wispui-Toast-frame\"><div class=\"wispui-Toast\" tabindex=\"-1\">"
        L"<div class=\"wispui-Toast-title\"><div class=\"wispui-Toast-title-label\"></div>"
        L"<div class=\"wispui-Toast-title-button\">&#xe036;</div></div><div class=\"wispui-Toast-content\"></div>"
        L"<div class=\"wispui-Toast-subtitle\"></div></div></div>",
        L"tessel-ui-toast",
        L"wispui-Toast",
        L"ui::Toast close by Toast::Build::TitleButton ",
    };
    return names;
}

}  // namespace

// The frame state of one control of the family, with its names.
struct TitledFrameState : FrameState {
    explicit TitledFrameState(const TitledFrameNames& controlNames) : names(controlNames) {}

    // The close glyph of an older frame: onClose first, then the log line, the focus given back from a
    // modal frame, and the frame detached.
    static void CloseOlderFrame(const ObjectLocalPtr<dom::Document>& document, const TitledFrameNames& names,
                                const std::function<void()>& onClose, const ObjectLocalPtr<dom::Event>& click);

    // A reference to the static table of the control type, so it stays valid longer than this
    // state.
    const TitledFrameNames& names;
};

// Takes all it needs as arguments, because the click can come when the control that built the
// frame is gone; the frame is found from the clicked glyph instead.
void TitledFrameState::CloseOlderFrame(const ObjectLocalPtr<dom::Document>& document, const TitledFrameNames& names,
                                       const std::function<void()>& onClose, const ObjectLocalPtr<dom::Event>& click)
{
    // Calling an empty std::function would throw, hence the test. If the callback itself throws,
    // none of the steps below run.
    if (onClose) {
        onClose();
    }
    Query frame = Query(click->GetCurrentTarget()).Closest(ClassSelector(names.OlderOf(L"-frame")));
    TESSEL_LOG(Debug) << names.closeLog << frame.Html(false, false);
    // An empty document handle leaves out just the focus step; the frame is detached either way.
    if (document && frame.HasClass(names.OlderOf(L"-frame-modal"))) {
        document->SetLastActiveElement();
    }
    frame.Detach();
}

}  // namespace detail

using detail::ClassSelector;

template <typename Control>
TitledFrame<Control>::TitledFrame()
    : impl_(new detail::TitledFrameState(detail::NamesOf<Control>()))
{
}

template <typename Control>
TitledFrame<Control>::TitledFrame(Query& target)
    : AttachableControl<Control>(target), impl_(new detail::TitledFrameState(detail::NamesOf<Control>()))
{
}

template <typename Control>
TitledFrame<Control>::TitledFrame(Query&& target)
    : AttachableControl<Control>(std::move(target)), impl_(new detail::TitledFrameState(detail::NamesOf<Control>()))
{
}

// Defined here because the header merely declares TitledFrameState, and unique_ptr needs the
// complete type to delete it.
template <typename Control>
TitledFrame<Control>::~TitledFrame() = default;

template <typename Control>
Control& TitledFrame<Control>::Build(const ObjectLocalPtr<dom::Document>& document)
{
    return Build(document, detail::FloatingState::BodyOf(document));
}

template <typename Control>
Control& TitledFrame<Control>::Build(const ObjectLocalPtr<dom::Document>& document, const Query& parent)
{
    // Checked before anything changes, so a throw on an empty target leaves the stored document,
    // parent and frame as they were.
    this->RequireTarget();
    const detail::TitledFrameNames& names = impl_->names;
    impl_->Keep(document, parent);
    // The new frame is in no page until Open inserts it. From here on the setters address this
    // frame, not one from an earlier Build.
    impl_->element = Query(names.markup);
    Query& frame = impl_->element;
    // A separate string that the click handler copies, so that it does not reach back to impl_,
    // which goes with the control.
    const std::wstring frameClass = names.Of(L"-frame");
    frame.Find(ClassSelector(names.Of(L"-title-button"))).Click([frameClass](ObjectLocalPtr<dom::Event> click) {
        detail::DetachClosest(Query(click->GetCurrentTarget()), frameClass);
    });
    // Puts the target inside the frame, which is what later lets Close and the close button find
    // the frame by walking outward from the target.
    frame.Find(ClassSelector(names.Of(L"-content"))).Append(this->GetTarget());
    impl_->width = detail::kBuiltWidth;
    impl_->height = detail::kBuiltHeight;
    // In the capture phase, before the press reaches anything inside: the frame paints above its siblings.
    frame.MouseDown([](ObjectLocalPtr<dom::Event> press) {
        Query pressed(press->GetCurrentTarget());
        // Appending a node to the parent it already has moves it to the end: with siblings A, B,
        // C, a press on A leaves B, C, A.
        pressed.Parent().Append(pressed);
    }, true);
    const detail::DragOptions drag{names.box, std::wstring(), true, false};
    detail::FrameDrag::Bind(document, frame.Find(ClassSelector(names.Of(L"-title"))), drag);
    // Bound here whatever the resizable state is; SetResizable later switches a class on the box
    // and binds nothing.
    detail::EdgeResize::Bind(document, frame.Find(ClassSelector(names.box)), detail::EdgeNames::Of(names.box));
    return Self();
}

template <typename Control>
Control& TitledFrame<Control>::Build2(const ObjectLocalPtr<dom::Document>& document, const Query& parent,
                                      std::function<void()> onClose)
{
    this->RequireTarget();
    const detail::TitledFrameNames& names = impl_->names;
    impl_->Keep(document, parent);
    impl_->element = Query(names.olderMarkup);
    Query& frame = impl_->element;
    // One uuid serves twice: as data on the frame and as the name of its drags below, so the name
    // can be read back from the element.
    const std::wstring uuid = Utility::GetUuid();
    frame.Data(L"uuid", uuid);
    // The names are captured by reference, which holds because their table is static. Capturing
    // this or impl_ would tie the handler to the lifetime of the control.
    frame.Find(ClassSelector(names.OlderOf(L"-title-button")))
        .Click([document, &names, onClose = std::move(onClose)](ObjectLocalPtr<dom::Event> click) {
            detail::TitledFrameState::CloseOlderFrame(document, names, onClose, click);
        });
    frame.Find(ClassSelector(names.OlderOf(L"-content"))).Append(this->GetTarget());
    impl_->width = detail::kBuiltWidth;
    impl_->height = detail::kBuiltHeight;
    const detail::DragOptions drag{names.olderBox, uuid, false, false};
    detail::FrameDrag::Bind(document, frame.Find(ClassSelector(names.OlderOf(L"-title"))), drag);
    return Self();
}

template <typename Control>
Control& TitledFrame<Control>::SetModal(bool modal)
{
    this->RequireBuilt(impl_->IsBuilt());
    impl_->SetModal(impl_->names.Of(L"-frame-modal"), modal);
    return Self();
}

template <typename Control>
Control& TitledFrame<Control>::SetResizable(bool resizable)
{
    this->RequireBuilt(impl_->IsBuilt());
    const detail::TitledFrameNames& names = impl_->names;
    Query boxes = impl_->element.Find(ClassSelector(names.box));
    // Comes from the same EdgeNames that Build hands to the resize handlers, so both sides go by
    // one class name.
    const std::wstring resizableClass = detail::EdgeNames::Of(names.box).resizable;
    if (resizable) {
        boxes.AddClass(resizableClass);
    } else {
        boxes.RemoveClass(resizableClass);
    }
    return Self();
}

template <typename Control>
Control& TitledFrame<Control>::SetTitle(const std::wstring& title)
{
    this->RequireBuilt(impl_->IsBuilt());
    impl_->element.Find(ClassSelector(impl_->names.Of(L"-title-label"))).Text(title);
    return Self();
}

template <typename Control>
Control& TitledFrame<Control>::SetSize(float width, float height)
{
    this->RequireBuilt(impl_->IsBuilt());
    impl_->SetSize(width, height);
    return Self();
}

template <typename Control>
Control& TitledFrame<Control>::AddButton(const std::wstring& label, dom::EventListener fn)
{
    this->RequireBuilt(impl_->IsBuilt());
    impl_->AddButton(impl_->names.Of(L"-subtitle"), impl_->names.Of(L"-subtitle-button"), label, fn);
    return Self();
}

template <typename Control>
Control& TitledFrame<Control>::AddCloseButton(const std::wstring& label)
{
    this->RequireBuilt(impl_->IsBuilt());
    const std::wstring frameClass = impl_->names.Of(L"-frame");
    // Copies the target instead of this and searches at the click, so the button works without the
    // control and detaches the frame that surrounds the target at that moment.
    return AddButton(label, [target = this->GetTarget(), frameClass](ObjectLocalPtr<dom::Event>) {
        detail::DetachClosest(target, frameClass);
    });
}

template <typename Control>
Control& TitledFrame<Control>::Open()
{
    this->RequireBuilt(impl_->IsBuilt());
    impl_->Open(impl_->names.box);
    return Self();
}

template <typename Control>
Control& TitledFrame<Control>::Close()
{
    this->RequireTarget();
    const std::wstring frameClass = impl_->names.Of(L"-frame");
    // Going by the target first lets a second handle, made over content that already lies in a
    // frame, close that frame without a Build of its own.
    Query around = this->GetTarget().Closest(ClassSelector(frameClass));
    if (around) {
        around.Detach();
    } else {
        // Reached when no frame of the newer template surrounds the target, for instance after its
        // nodes were moved elsewhere; the stored frame is then found outward from its own title
        // glyph.
        detail::DetachClosest(impl_->element.Find(ClassSelector(impl_->names.Of(L"-title-button"))), frameClass);
    }
    return Self();
}

// The member templates are defined in this source file, so other sources can link against these
// two instances alone.
template class TitledFrame<Dialog>;
template class TitledFrame<Toast>;

}  // namespace norvane::tessel::ui
