/*
 * Builds a menu element inside a popup element, fills it with items and runs its opening, item
 * clicks and closing. Unlike Popup, it makes its own target: after Build the target is the menu
 * element, and sizes, items and click handlers all go there, while the offset and the insertion
 * concern the popup element around it. Items carry their label and data with them, so a click
 * handler reads what it needs from the clicked item. Open2 measures the list as it stands, so the
 * items must be added before it.
 */
#include "tesselcore/ui/PopupMenu.h"

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/runtime/Variant.h"
#include "tesselcore/ui/detail/MenuItems.h"
#include "tesselcore/ui/detail/PopupState.h"
#include "tesselcore/ui/detail/SubMenuHover.h"

#include <utility>

namespace norvane::tessel::ui {

namespace {

using cssom::CssPropertyName;

// The item height that Open2's height cap assumes.
constexpr float kItemHeight = 28;

Variant Auto()
{
    Variant value;
    value.SetAuto();
    return value;
}

}  // namespace

struct PopupMenu::Impl : detail::PopupState {};

PopupMenu::PopupMenu()
    : impl_(new Impl)
{
}

PopupMenu::PopupMenu(Query& target)
    : UIBase(target), impl_(new Impl)
{
}

PopupMenu::PopupMenu(Query&& target)
    : UIBase(std::move(target)), impl_(new Impl)
{
}

PopupMenu::~PopupMenu() = default;

PopupMenu& PopupMenu::Build(const ObjectLocalPtr<dom::Document>& document)
{
    return Build(document, detail::PopupState::BodyOf(document));
}

PopupMenu& PopupMenu::Build(const ObjectLocalPtr<dom::Document>& document, const Query& parent)
{
    impl_->Keep(document, parent);
    // Replaces the selection held as target, so no target check comes first. A second Build starts
    // an empty menu, and later calls no longer reach the previous one.
    GetTarget() = Query(L"<div class=\"tessel-ui-popup-menu\"></div>");
    impl_->element = detail::PopupState::MakePopupElement();
    impl_->element.Append(GetTarget());
    return *this;
}

PopupMenu& PopupMenu::SetWidth(float width)
{
    RequireBuilt(impl_->IsBuilt());
    GetTarget().Width(width);
    return *this;
}

PopupMenu& PopupMenu::SetHeight(float height)
{
    RequireBuilt(impl_->IsBuilt());
    GetTarget().Height(height).Css(CssPropertyName::OverflowY, Auto());
    return *this;
}

PopupMenu& PopupMenu::AddItem(const std::wstring& label, const std::wstring& data, bool disabled)
{
    RequireBuilt(impl_->IsBuilt());
    GetTarget().Append(detail::MenuItems::MakeTextItem(label, data, disabled));
    return *this;
}

PopupMenu& PopupMenu::AddItemList(const std::vector<std::wstring>& labels, const std::vector<std::wstring>& datas)
{
    RequireBuilt(impl_->IsBuilt());
    // All parsed first: a label that does not parse adds nothing.
    std::vector<Query> items;
    // Stops at the shorter list: 3 labels with 2 datas make 2 items, and the third label is never
    // parsed.
    for (std::size_t i = 0; i < labels.size() && i < datas.size(); ++i) {
        items.push_back(detail::MenuItems::MakeMarkupItem(labels[i], datas[i]));
    }
    for (const Query& item : items) {
        GetTarget().Append(item);
    }
    return *this;
}

PopupMenu& PopupMenu::AddItemList(const std::wstring& json)
{
    // The extra selection is empty, so no entry can receive nodes from it.
    return AddItemList(json, std::wstring(), Query());
}

PopupMenu& PopupMenu::AddItemList(const std::wstring& json, const std::wstring& matchLabel, Query extra)
{
    RequireBuilt(impl_->IsBuilt());
    // ReadJson finishes before the first Append, so an entry that throws there leaves the menu as
    // it was.
    for (const Query& item : detail::MenuItems::ReadJson(json, matchLabel, extra)) {
        GetTarget().Append(item);
    }
    // Every item, of earlier calls too, gets one more hover listener.
    detail::ElementChildren(GetTarget()).MouseEnter(detail::SubMenuHover(impl_->document).Listener());
    return *this;
}

PopupMenu& PopupMenu::SetOffset(const tessel::Offset& offset)
{
    RequireBuilt(impl_->IsBuilt());
    impl_->SetOffset(offset);
    return *this;
}

PopupMenu& PopupMenu::Open()
{
    RequireBuilt(impl_->IsBuilt());
    const detail::PopupOpening opening(*impl_,
                                       {dom::EventType::MouseDown, dom::EventType::Wheel, dom::EventType::ContextMenu});
    opening.Listen([](const detail::PopupOpening& self, const ObjectLocalPtr<dom::Event>& event) {
        if (!self.IsInside(event)) {
            self.Close();
        }
    });
    impl_->Insert();
    return *this;
}

PopupMenu& PopupMenu::Open2(dom::EventListener onClose)
{
    RequireBuilt(impl_->IsBuilt());
    // Listens for the context-menu press (ContextMenuDown) where Open listens for ContextMenu; the
    // other two events are the same.
    const detail::PopupOpening opening(
        *impl_, {dom::EventType::MouseDown, dom::EventType::Wheel, dom::EventType::ContextMenuDown});
    impl_->element.Data(L"uuid", opening.Uuid());

    const Variant cap = GetTarget().Data(L"max-height");
    // Only a float counts: the same number stored as an integer caps nothing.
    if (cap.GetBool() && cap.IsFloat()) {
        const float most = cap.GetFloat();
        // An estimate from the number of items, not a measurement. With a cap of 280, 12 items
        // need 12 * 28 = 336, so the height becomes 280 and the list scrolls; 10 items need
        // exactly 280 and keep their natural height. Items added after this call are not counted.
        const float needed = kItemHeight * static_cast<float>(detail::ElementChildren(GetTarget()).GetLength());
        if (most > 0 && needed > most) {
            GetTarget().Height(most).Css(CssPropertyName::OverflowY, Auto());
        }
    }

    opening.Listen([onClose = std::move(onClose)](const detail::PopupOpening& self, const ObjectLocalPtr<dom::Event>& event) {
        if (self.IsInside(event)) {
            // A menu with items that a press must not reach keeps the press to itself.
            const Query items = Query(event->GetTarget()).Closest(detail::kPopupSelector).Find(detail::kMenuItemSelector);
            // The search covers the whole popup around the pressed node, not just the pressed
            // item: one disabled item is enough to stop a press on an enabled neighbour.
            if (items.Filter(L".tessel-ui-popup-menu-item-has-sub") ||
                items.Filter(L".tessel-ui-popup-menu-item-disabled")) {
                event->StopImmediatePropagation();
            }
            return;
        }
        // No check that the element is still in the document, unlike Popup::Open, so a caller must
        // expect onClose after it has closed the menu itself.
        if (onClose) {
            onClose(event);
        }
        self.Close();
    });
    impl_->Insert();
    return *this;
}

PopupMenu& PopupMenu::OnItemClick(ItemClick fn)
{
    RequireBuilt(impl_->IsBuilt());
    GetTarget().Click([fn = std::move(fn)](ObjectLocalPtr<dom::Event> event) {
        // A click on an icon or text inside an item resolves to the item. A click that hits no
        // item returns below and goes on bubbling.
        Query item = Query(event->GetTarget()).Closest(detail::kMenuItemSelector);
        if (!item) {
            return;
        }
        // Elements further up, such as an enclosing menu, do not hear the click, but further
        // OnItemClick handlers on this same menu element still run.
        event->StopPropagation();
        const std::wstring label = item.Data(detail::kItemLabel).GetString();
        const std::wstring data = item.Data(detail::kItemData).GetString();
        // Without fn the count is 0 and the menu stays open. A result of 1 closes the popup around
        // the item, and 2 also closes the next one out, as from a sub-menu to its parent menu.
        detail::ClosePopupLevels(item, fn ? fn(label, data, item) : 0);
    });
    return *this;
}

PopupMenu& PopupMenu::Close(bool all)
{
    RequireTarget();
    detail::ClosePopups(GetTarget(), all);
    return *this;
}

bool PopupMenu::IsOpen() const
{
    return static_cast<bool>(GetTarget());
}

}  // namespace norvane::tessel::ui
