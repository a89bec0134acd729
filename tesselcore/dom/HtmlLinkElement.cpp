/*
 * Keeps a link element's disabled flag and its loaded style sheet, and reports only real changes
 * of the flag for restyling.
 */
#include "tesselcore/dom/HtmlLinkElement.h"

#include "tesselcore/dom/CssStyleSheet.h"

namespace norvane::tessel::dom {

struct HtmlLinkElement::Impl {
    bool disabled = false;
    ObjectLocalPtr<cssom::CssStyleSheet> styleSheet;
};

HtmlLinkElement::HtmlLinkElement()
    : impl_(new Impl)
{
}

HtmlLinkElement::~HtmlLinkElement() = default;

std::wstring HtmlLinkElement::GetNodeName() const
{
    return L"link";
}

ObjectLocalPtr<Element> HtmlLinkElement::CloneElement() const
{
    // The copy starts enabled and without a sheet.
    return ObjectLocalPtr<Element>(new HtmlLinkElement);
}

void HtmlLinkElement::SetDisabled(bool disabled)
{
    if (disabled == impl_->disabled) {
        return;
    }
    // Stored before invalidating, so that anything reacting to it reads the new state.
    impl_->disabled = disabled;
    InvalidateStyleSheet();
}

bool HtmlLinkElement::GetDisabled() const
{
    return impl_->disabled;
}

ObjectLocalPtr<cssom::CssStyleSheet> HtmlLinkElement::GetStyleSheet() const
{
    return impl_->styleSheet;
}

void HtmlLinkElement::SetStyleSheet(ObjectLocalPtr<cssom::CssStyleSheet> sheet)
{
    // Does not invalidate, so storing a loaded sheet does not itself request another gathering.
    impl_->styleSheet = std::move(sheet);
}

}  // namespace norvane::tessel::dom
