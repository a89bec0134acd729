/*
 * A custom element that turns changes made to it into events for the page. Code elsewhere sets one
 * of two attributes to "true"; the element sends the matching message and sets both back to
 * "false", ready for the next request. Its first size change and its first move are reported once
 * each.
 */
#include "tesselcore/docking/MultiWndExtendResize.h"

#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ResourceLoader.h"

namespace {

using norvane::tessel::ObjectLocalPtr;
namespace dom = norvane::tessel::dom;

constexpr const wchar_t* kTemplate = L"<div class = \"multiwnd-extend-resize-custom\"></div>";
constexpr const wchar_t* kChange = L"multi-wnd-change";
constexpr const wchar_t* kChangeEmpty = L"multi-wnd-change-empty";
constexpr const wchar_t* kResult = L"{\"result\":\"change\"}";

}  // namespace

ObjectLocalPtr<dom::HtmlCustomElement> MultiWndExtendResize::CreateInstance(const std::wstring& tagName)
{
    const std::wstring style = norvane::tessel::ResourceLoader::GetInstance()->LoadText(L"/tessel/ui/common.css");
    return ObjectLocalPtr<dom::HtmlCustomElement>(new MultiWndExtendResize(tagName, style, kTemplate));
}

MultiWndExtendResize::MultiWndExtendResize(const std::wstring& tagName, const std::wstring& styleText,
                                           const std::wstring& templateText)
    : HtmlCustomElement(tagName, styleText, templateText, false)
{
}

MultiWndExtendResize::~MultiWndExtendResize() = default;

ObjectLocalPtr<dom::Element> MultiWndExtendResize::CloneElement() const
{
    // The copy is built from name, style and template alone, so the record of events already sent
    // is not passed on to it.
    return ObjectLocalPtr<dom::Element>(new MultiWndExtendResize(GetNodeName(), GetStyleString(), GetTemplateString()));
}

void MultiWndExtendResize::OnConnected()
{
    // The template goes in only on the first connection; adding it on a reconnect would duplicate
    // the content.
    if (!IsInitialized()) {
        GetShadowRoot().Append(GetTemplate());
    }
    // An empty set stands for a check without a named change, so a change attribute set to "true"
    // before connecting still gets its message.
    OnAttributeChanged({});
}

void MultiWndExtendResize::OnDisconnected() {}

void MultiWndExtendResize::OnAttributeChanged(const std::set<std::wstring>& names)
{
    if (names.empty() || names.count(kChange) != 0) {
        if (GetAttribute(kChange) == L"true") {
            SendEvent(L"/agency-message", L"{\"agency-message\" : \"agency-message\"}", true);
        }
    } else if (names.count(kChangeEmpty) != 0 && GetAttribute(kChangeEmpty) == L"true") {
        SendEvent(L"/agency-message-empty", L"{\"agency-message-empty\" : \"agency-message-empty\"}", true);
    }
    // Without the reset a second "true" would not alter the attribute's value. The tests for
    // "true" above keep the resets themselves from sending a message.
    SetAttribute(kChange, L"false");
    SetAttribute(kChangeEmpty, L"false");
}

void MultiWndExtendResize::OnSizeChanged()
{
    if (!sizeSent_) {
        // Set before sending, so a further size change caused by a listener does not send the
        // event again.
        sizeSent_ = true;
        SendEvent(L"/window-resize", kResult, true);
    }
}

void MultiWndExtendResize::OnMoveChanged()
{
    if (!moveSent_) {
        moveSent_ = true;
        SendEvent(L"/window-move", kResult, true);
    }
}
