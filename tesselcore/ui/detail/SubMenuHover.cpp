#include "tesselcore/ui/detail/SubMenuHover.h"

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/ui/Popup.h"
#include "tesselcore/ui/detail/MenuItems.h"
#include "tesselcore/ui/detail/PopupState.h"

#include <utility>

namespace norvane::tessel::ui::detail {

namespace {

constexpr const wchar_t* kShownClass = L"tessel-ui-popup-sub-menu-selected";
// The gap between an item's right edge and its sub-menu.
constexpr float kSubMenuGap = 2;

}  // namespace

SubMenuHover::SubMenuHover(ObjectLocalPtr<dom::Document> document)
    : document_(std::move(document))
{
}

dom::EventListener SubMenuHover::Listener() const
{
    return [hover = *this](ObjectLocalPtr<dom::Event> event) { hover.Enter(event); };
}

void SubMenuHover::Enter(const ObjectLocalPtr<dom::Event>& event) const
{
    Query item(event->GetCurrentTarget());
    // Their listeners stay until the next press, as after Popup::Close.
    item.Parent().Find(L".tessel-ui-popup-sub-menu-selected").Closest(kPopupSelector).Detach();

    const tessel::Offset at = item.Offset();
    const tessel::Offset offset(at.x + item.Width() + kSubMenuGap, at.y);
    Query copy = item.Children(L".tessel-ui-popup-sub-menu").Clone(true, true, true);
    if (!copy) {
        return;
    }
    copy.Show();
    item.Append(copy);
    copy.AddClass(kShownClass);
    Popup(copy).Build(document_, item, false).SetOffset(offset).Open(nullptr);
    ElementChildren(copy).Click([](ObjectLocalPtr<dom::Event> click) {
        // The click goes on along its path, so the menu's item callback still gets the sub-item.
        Query(click->GetCurrentTarget()).Parents(kPopupSelector).Detach();
    });
}

}  // namespace norvane::tessel::ui::detail
