/*
 * Builds a box around the attached content, lets the caller size it and add buttons, and then puts
 * it into the document. Build makes the frame detached and stores it in the shared frame state;
 * SetModal, SetSize, AddButton and Open work on that stored frame and so must come after it.
 * Closing takes another path: it starts at the content and looks outwards for the frame, so it
 * needs neither the stored frame nor the object that built it.
 */
#include "tesselcore/ui/MessageBox.h"

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/ui/detail/FrameDrag.h"
#include "tesselcore/ui/detail/FrameState.h"

#include <utility>

namespace norvane::tessel::ui {

namespace {

// As the template has always been stored: without the frame's closing tag, which the fragment parser
// supplies.
constexpr const wchar_t* kMarkup =
    L"<div class=\"tessel-ui-message-box-frame\"><div class=\"tessel-ui-message-box\" tabindex=\"-1\">"
    L"<div class=\"tessel-ui-message-box-content\"></div><div class=\"tessel-ui-message-box-split\">"
    L"<div class=\"tessel-ui-message-box-split-bar\"></div></div><div class=\"tessel-ui-message-box-subtitle\"></div>"
    L"</div>";
constexpr const wchar_t* kFrameClass = L"tessel-ui-message-box-frame";
constexpr const wchar_t* kBoxClass = L"tessel-ui-message-box";
constexpr float kBuiltWidth = 300;
constexpr float kBuiltHeight = 180;

}  // namespace

struct MessageBox::Impl : detail::FrameState {};

MessageBox::MessageBox()
    : impl_(new Impl)
{
}

MessageBox::MessageBox(Query& target)
    : AttachableControl(target), impl_(new Impl)
{
}

MessageBox::MessageBox(Query&& target)
    : AttachableControl(std::move(target)), impl_(new Impl)
{
}

// Defaulted here, where Impl is complete: unique_ptr cannot delete an incomplete type, so an
// inline default in the header would not compile for its users.
MessageBox::~MessageBox() = default;

MessageBox& MessageBox::Build(const ObjectLocalPtr<dom::Document>& document)
{
    return Build(document, detail::FloatingState::BodyOf(document));
}

MessageBox& MessageBox::Build(const ObjectLocalPtr<dom::Document>& document, const Query& parent)
{
    RequireTarget();
    impl_->Keep(document, parent);
    impl_->element = Query(kMarkup);
    impl_->element.Find(L".tessel-ui-message-box-content").Append(GetTarget());
    // Every Build resets the stored size, so a SetSize made for an earlier frame does not carry
    // over; call SetSize after Build and before Open, which centres by these values.
    impl_->width = kBuiltWidth;
    impl_->height = kBuiltHeight;
    // The frame's only child is the box, so the drag is bound to the box and not to the frame
    // around it.
    detail::FrameDrag::Bind(document, impl_->element.Children(), {kBoxClass, std::wstring(), false, true});
    return *this;
}

MessageBox& MessageBox::SetModal(bool modal)
{
    RequireBuilt(impl_->IsBuilt());
    impl_->SetModal(L"tessel-ui-message-box-frame-modal", modal);
    return *this;
}

MessageBox& MessageBox::SetSize(float width, float height)
{
    RequireBuilt(impl_->IsBuilt());
    impl_->SetSize(width, height);
    return *this;
}

MessageBox& MessageBox::AddButton(const std::wstring& label, dom::EventListener fn)
{
    RequireBuilt(impl_->IsBuilt());
    impl_->element.Find(L".tessel-ui-message-box-split").AddClass(L"tessel-ui-message-box-split-show");
    impl_->AddButton(L"tessel-ui-message-box-subtitle", L"tessel-ui-message-box-subtitle-button", label, fn);
    return *this;
}

MessageBox& MessageBox::AddCloseButton(const std::wstring& label, dom::EventListener fn)
{
    RequireBuilt(impl_->IsBuilt());
    // The handler captures a copy of the target instead of this, because the MessageBox may be
    // gone by the time of the click.
    return AddButton(label, [target = GetTarget(), fn = std::move(fn)](ObjectLocalPtr<dom::Event> click) {
        if (fn) {
            // Runs before the detach, so fn still finds the box in the document; if fn throws, the
            // box stays open.
            fn(click);
        }
        detail::DetachClosest(target, kFrameClass);
    });
}

MessageBox& MessageBox::Open()
{
    RequireBuilt(impl_->IsBuilt());
    impl_->Open(kBoxClass);
    return *this;
}

MessageBox& MessageBox::Close()
{
    RequireTarget();
    detail::DetachClosest(GetTarget(), kFrameClass);
    return *this;
}

}  // namespace norvane::tessel::ui
