/*
 * Turns mouse events on a floating box into resizing by its edges. A move over the box runs Hover,
 * which matches the pointer against a table of zones, marks the box with a hover class and records
 * the zone's type; leaving the box clears the mark. A press runs Start, which takes a snapshot of
 * box, pointer and body and begins a drag. The drag's events reach Step, which reads the recorded
 * type back and works out the box anew from the snapshot, so the type is the one link between
 * hovering and resizing.
 */
#include "tesselcore/ui/detail/EdgeResize.h"

#include "tesselcore/ui/UI.h"
#include "tesselcore/ui/detail/FrameState.h"

#include <algorithm>
#include <array>
#include <vector>

namespace norvane::tessel::ui::detail {

namespace {

constexpr float kMinimumWidth = 96;
constexpr float kMinimumHeight = 50;
// How close to the window's top and left the pointer counts.
constexpr float kFloor = 4;

// Opposite corners share a kind because they stretch the box along the same diagonal: Se serves
// left-top and right-bottom, Ne the other two.
enum class HoverKind { Vertical, Horizontal, Se, Ne };

// One edge zone of the box: where it lies in box coordinates (u across, v down, of a box C x D, with
// zones b deep), its hover class and its "resizable-type".
struct Zone {
    // A plain function pointer: lambdas without captures convert to it, which lets the table be
    // constexpr. The band depth therefore comes in as an argument.
    bool (*holds)(float u, float v, float c, float d, float b);
    HoverKind hover;
    const wchar_t* type;
};

// Both ends count, so a pointer exactly on the box's border or on a band's inner line is in the
// zone.
bool Inside(float value, float from, float to)
{
    return value >= from && value <= to;
}

// Neither end counts, which leaves the points on a band's inner line to the corners. In a 200 x
// 100 box with a band of 4, the point (4, 2) fails "top", since 4 > 4 is false, and "left", since
// 2 > 4 is false, and is found as "left-top".
bool Between(float value, float from, float to)
{
    return value > from && value < to;
}

// In this order, the first that holds wins.
constexpr std::array<Zone, 8> kZones = {{
    {[](float u, float v, float c, float, float b) { return Between(u, b, c - b) && Inside(v, 0, b); },
     HoverKind::Vertical, L"top"},
    {[](float u, float v, float c, float d, float b) { return Between(u, b, c - b) && Inside(v, d - b, d); },
     HoverKind::Vertical, L"bottom"},
    {[](float u, float v, float, float d, float b) { return Between(v, b, d - b) && Inside(u, 0, b); },
     HoverKind::Horizontal, L"left"},
    {[](float u, float v, float c, float d, float b) { return Between(v, b, d - b) && Inside(u, c - b, c); },
     HoverKind::Horizontal, L"right"},
    {[](float u, float v, float, float, float b) { return Inside(v, 0, b) && Inside(u, 0, b); }, HoverKind::Se,
     L"left-top"},
    {[](float u, float v, float c, float, float b) { return Inside(v, 0, b) && Inside(u, c - b, c); }, HoverKind::Ne,
     L"right-top"},
    {[](float u, float v, float, float d, float b) { return Inside(v, d - b, d) && Inside(u, 0, b); }, HoverKind::Ne,
     L"left-bottom"},
    {[](float u, float v, float c, float d, float b) { return Inside(v, d - b, d) && Inside(u, c - b, c); },
     HoverKind::Se, L"right-bottom"},
}};

// The result refers into names, so names must outlive its use.
const std::wstring& HoverClass(const EdgeNames& names, HoverKind hover)
{
    switch (hover) {
    case HoverKind::Vertical:
        return names.vertical;
    case HoverKind::Horizontal:
        return names.horizontal;
    case HoverKind::Se:
        return names.se;
    case HoverKind::Ne:
        break;
    }
    return names.ne;
}

// Whether the event was dispatched to the element it is heard on: the pointer is on the box's own area.
bool OnOwnArea(const ObjectLocalPtr<dom::Event>& event)
{
    return event->GetTarget().Get() == event->GetCurrentTarget().Get();
}

// The bound boxes, held weakly by the boxes' own handlers: a strong hold would keep a box taken out
// of its page, and the document its press handler holds, alive for good.
class WeakBoxes {
public:
    explicit WeakBoxes(const Query& boxes)
    {
        for (const Query::NodeHandle& node : boxes.Get()) {
            nodes_.emplace_back(node);
        }
    }

    // The boxes that still live, in bind order.
    Query Live() const
    {
        Query live;
        for (const ObjectLocalWeakPtr<dom::Node>& node : nodes_) {
            // Lock gives an owning handle for this turn of the loop, or null for a box that is
            // gone, which is then skipped.
            if (const Query::NodeHandle handle = node.Lock()) {
                live = live.Add(Query(handle));
            }
        }
        return live;
    }

private:
    std::vector<ObjectLocalWeakPtr<dom::Node>> nodes_;
};

}  // namespace

EdgeNames EdgeNames::Of(const std::wstring& boxClass)
{
    // The values below are matched to the fields by position, so their order must follow the
    // declaration in EdgeNames. A box class "p" gives "p", "p-resizable", "p-resizer-vertical" and
    // so on.
    const std::wstring resizer = boxClass + L"-resizer-";
    return EdgeNames{boxClass, boxClass + L"-resizable", resizer + L"vertical", resizer + L"horizontal", resizer + L"se",
                     resizer + L"ne"};
}

void EdgeResize::Bind(const ObjectLocalPtr<dom::Document>& document, const Query& boxes, const EdgeNames& names,
                      const EdgeRules& rules)
{
    // The handlers outlive this call, so they capture names and rules by value and the boxes
    // through this weak list, which is turned into a selection again at each event.
    const WeakBoxes weak(boxes);
    Query(boxes)
        .MouseMove([weak, names, rules](ObjectLocalPtr<dom::Event> event) { Hover(weak.Live(), names, rules, event); })
        .MouseOut([names](ObjectLocalPtr<dom::Event> event) {
            Query(event->GetCurrentTarget()).RemoveClass(names.HoverClasses());
        })
        .MouseDown([document, weak, names, rules](ObjectLocalPtr<dom::Event> event) {
            Start(document, weak.Live(), names, rules, event);
        });
}

void EdgeResize::Hover(const Query& boxes, const EdgeNames& names, const EdgeRules& rules,
                       const ObjectLocalPtr<dom::Event>& event)
{
    const auto* mouse = dynamic_cast<const dom::MouseEvent*>(event.Get());
    Query box(event->GetCurrentTarget());
    // The cast is tested first because the mouse is read further down, and asleep is tested before
    // its call because calling an empty std::function throws.
    if (mouse == nullptr || !OnOwnArea(event) || (rules.asleep && rules.asleep(box))) {
        return;
    }
    // Cleared before the zones are tried, so that a pointer moving from one zone to another, or to
    // the middle of the box, doesn't keep the old mark.
    box.RemoveClass(names.HoverClasses());
    const tessel::Offset at = box.Offset();
    // Page coordinates become box coordinates here: a pointer at 305 over a box whose left is 300
    // has u = 5.
    const float u = mouse->GetPageX() - at.x;
    const float v = mouse->GetPageY() - at.y;
    const float c = box.Width();
    const float d = box.Height();
    const auto zone =
        std::find_if(kZones.begin(), kZones.end(), [&](const Zone& z) { return z.holds(u, v, c, d, rules.band); });
    const Query lookup = boxes.Find(ClassSelector(names.box));
    // Returning here leaves the type recorded earlier in place; only a new zone on a resizable box
    // replaces it.
    if (zone == kZones.end() || !lookup.HasClass(names.resizable)) {
        return;
    }
    box.AddClass(HoverClass(names, zone->hover));
    // Step reads the type through the same two lookups, so a change to this chain must be made
    // there too.
    lookup.Find(ClassSelector(names.resizable)).Data(L"resizable-type", zone->type);
}

void EdgeResize::Start(const ObjectLocalPtr<dom::Document>& document, const Query& boxes, const EdgeNames& names,
                       const EdgeRules& rules, const ObjectLocalPtr<dom::Event>& event)
{
    const auto* mouse = dynamic_cast<const dom::MouseEvent*>(event.Get());
    if (mouse == nullptr || !OnOwnArea(event) || (rules.asleep && rules.asleep(Query(event->GetCurrentTarget())))) {
        return;
    }
    const Query lookup = boxes.Find(ClassSelector(names.box));
    const Query body = FloatingState::BodyOf(document);
    const tessel::Offset at = lookup.Offset();
    // Step derives every size from these press values and not from the box as the last move left
    // it, so rounding doesn't add up over a long drag. The order is that of the fields of Press.
    const Press press{at.x, at.y, lookup.Width(), lookup.Height(), mouse->GetPageX(), mouse->GetPageY(),
                      body.Width(), body.Height()};
    // The callback holds boxes strongly, unlike the bound handlers: the selection lives as long as
    // the drag keeps the callback.
    UI::StartDrag(document, [boxes, names, rules, press](ObjectLocalPtr<dom::MouseEvent> step) {
        Step(boxes, names, rules, press, step);
    });
    if (rules.stopPress) {
        event->StopPropagation();
    }
}

void EdgeResize::Step(const Query& boxes, const EdgeNames& names, const EdgeRules& rules, const Press& press,
                      const ObjectLocalPtr<dom::MouseEvent>& event)
{
    Query lookup = boxes.Find(ClassSelector(names.box));
    // The release sets no size, so the box stays as the last move left it.
    if (event->GetType() == dom::EventType::MouseUp) {
        if (rules.onRelease) {
            rules.onRelease(lookup);
        }
        return;
    }
    // Runs ahead of the test for the resizable class, so a box that can't be resized gets this
    // call on its moves too.
    if (rules.onMove) {
        rules.onMove(lookup);
    }
    const float pointerX = event->GetPageX();
    const float pointerY = event->GetPageY();
    // How far the pointer went left and up of where it was pressed.
    const float gx = press.px0 - std::max(kFloor, pointerX);
    // Positive when the pointer went up, which makes the box taller by the top edge. Pressed at
    // 100 and now at 70, gy is 30.
    const float gy = press.py0 - std::max(kFloor, pointerY);
    // Tested at each move, so removing the class during a drag stops the resizing at once.
    if (!lookup.HasClass(names.resizable)) {
        return;
    }
    const std::wstring type = lookup.Find(ClassSelector(names.resizable)).Data(L"resizable-type").GetString();
    const tessel::Offset current = lookup.Offset();

    const float topHeight = std::max(kMinimumHeight, press.h0 + gy);
    // The exact comparison works because std::max hands back the constant itself when the minimum
    // applies. The top then comes from the fixed bottom edge: with y0 = 100 and h0 = 80, a pointer
    // 60 lower gives 20, raised to 50, and a top of 130, so the bottom stays at 180.
    const float topY = topHeight == kMinimumHeight ? press.y0 + press.h0 - kMinimumHeight : std::max(0.0f, press.y0 - gy);
    // Measured from the box's top to the pointer, not by travel. With y0 = 100 in a body 600 high,
    // a pointer at 700 gives 500 and one at 120 gives 20, raised to 50. The minimum is applied
    // last, so it wins over the body's limit.
    const float bottomHeight = std::max(kMinimumHeight, std::min(press.bodyHeight, pointerY) - press.y0);
    const float leftWidth = std::max(kMinimumWidth, press.w0 + gx);
    // Growing to the left moves the left edge by the same amount: w0 = 200 and gx = 40 give a
    // width of 240 and a left of x0 - 40, which keeps the right edge at x0 + 200.
    const float leftX = leftWidth == kMinimumWidth ? press.x0 + press.w0 - kMinimumWidth : press.x0 - gx;
    const float rightWidth = std::max(kMinimumWidth, std::min(press.bodyWidth, pointerX) - press.x0);

    // A corner sets two of the four flags and a side one. A type that matches none of the names
    // leaves all four false, and the box is not touched.
    const bool top = type == L"top" || type == L"left-top" || type == L"right-top";
    const bool bottom = type == L"bottom" || type == L"left-bottom" || type == L"right-bottom";
    const bool left = type == L"left" || type == L"left-top" || type == L"left-bottom";
    const bool right = type == L"right" || type == L"right-top" || type == L"right-bottom";
    if (top || left) {
        // Offset takes both coordinates, so the axis that isn't being resized gets its current
        // value. For "right-top" the left stays at current.x while the top moves.
        lookup.Offset(tessel::Offset(left ? leftX : current.x, top ? topY : current.y));
    }
    if (left || right) {
        lookup.Width(left ? leftWidth : rightWidth);
    }
    if (top || bottom) {
        lookup.Height(top ? topHeight : bottomHeight);
    }
}

}  // namespace norvane::tessel::ui::detail
