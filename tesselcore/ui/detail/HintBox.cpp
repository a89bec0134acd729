/*
 * Shows a short notice at a side of the page, slides it in, lets it rest and fades it out. Show
 * builds the frame, appends it to the body and starts a repeating timer for SlideIn; at full
 * progress that timer gives way to a single wait, after which AutoClose starts the timer for
 * FadeOut, which detaches the frame. Progress, target, offset, size and timer id are kept as data
 * on the frame itself, where the timer callbacks and Restack find them. Restack lays out the hints
 * of one position again when one is added or clicked away.
 */
#include "tesselcore/ui/detail/HintBox.h"

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/ui/detail/PopupState.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace norvane::tessel::ui::detail {

namespace {

constexpr const wchar_t* kMarkup =
    L"<div class=\"tessel-ui-hint-box-frame\"><div class=\"tessel-ui-hint-box-hint\">"
    L"<div class =\"tessel-ui-hint-box-hint-icon\"></div><div class =\"tessel-ui-hint-box-hint-text\"></div>"
    L"<div class =\"tessel-ui-hint-box-hint-close\">&#xe6a6;</div></div>"
    L"<div class =\"tessel-io-hint-box-hint-detail\"></div></div>";
constexpr const wchar_t* kIconSelector = L".tessel-ui-hint-box-hint-icon";
constexpr const wchar_t* kTextSelector = L".tessel-ui-hint-box-hint-text";
constexpr const wchar_t* kDetailSelector = L".tessel-io-hint-box-hint-detail";
constexpr const wchar_t* kPositionClass = L"tessel-ui-hint-box-frame-position-";

constexpr const wchar_t* kTimer = L"animation-timer";
constexpr const wchar_t* kTicker = L"animation-tiker";
constexpr const wchar_t* kTargetX = L"animation-target-x";
constexpr const wchar_t* kTargetY = L"animation-target-y";
constexpr const wchar_t* kOffsetX = L"animation-offset-x";
constexpr const wchar_t* kOffsetY = L"animation-offset-y";
constexpr const wchar_t* kSizeX = L"animation-size-x";
constexpr const wchar_t* kSizeY = L"animation-size-y";

// Timer periods are in milliseconds. At 0.1 per tick a slide or a fade takes about ten ticks, some
// 200 ms, and the rest between them is 3 seconds.
constexpr int kTick = 20;
constexpr int kRest = 3000;
constexpr float kStep = 0.1f;
constexpr float kMargin = 10;
constexpr float kGap = 10;
// How many hints of one position stay.
constexpr int kStacked = 5;

// The icon of a type: its glyph and class; none for a type outside the table.
struct Icon {
    const wchar_t* glyph;
    const wchar_t* className;
};

Icon IconOf(HintType type)
{
    switch (type) {
    case HintType::CenterInfo:
        return {L"\xe6a7", L"tessel-ui-hint-box-frame-center-info"};
    case HintType::Info:
        return {L"\xe6a7", L"tessel-ui-hint-box-frame-info"};
    case HintType::InfoRevocation:
        return {L"\xe6a7", L"tessel-ui-hint-box-frame-info-revocation"};
    case HintType::Warning:
        return {L"\xe6bf", L"tessel-ui-hint-box-frame-warning"};
    case HintType::Error:
        return {L"\xe6a8", L"tessel-ui-hint-box-frame-error"};
    }
    // Reached by a value outside the enumerators, which a cast can produce. Show tests the glyph
    // for null and then leaves the icon element as the markup has it.
    return {nullptr, nullptr};
}

float Number(const Query& frame, const wchar_t* name)
{
    return frame.Data(name).GetFloat();
}

}  // namespace

void HintBox::Show(const ObjectLocalPtr<dom::Document>& document, const std::wstring& title, const std::wstring& text,
                   HintType type, HintPosition position)
{
    const bool center = type == HintType::CenterInfo;
    const float width = center ? 268 : 250;
    const float height = center ? 40 : 80;
    // The position's number ends the class name, and Restack selects by that class, so hints of
    // different positions stack apart.
    const std::wstring positionClass = kPositionClass + std::to_wstring(static_cast<int>(position));

    const Query body = FloatingState::BodyOf(document);
    const Rect area = body.OffsetRect();
    // The top right is the default place. With the body's right at 1000 and a width of 250, the
    // target is 740 and the offset 270, so the frame starts at 1010, just past the edge, and
    // slides left.
    float targetX = area.right - width - kMargin;
    float targetY = area.top + kMargin;
    float offsetX = width + 20;
    float offsetY = 0;
    if (position == HintPosition::BottomRight) {
        targetY = area.bottom - height - kMargin;
    } else if (position == HintPosition::TopCenter) {
        // Centred between the window's left and the body's right, whatever the body's left.
        targetX = std::round((area.right - width) * 0.5f);
        offsetX = 0;
        // The start lies above the body: a height of 80 gives an offset of -100, so from a target
        // 10 below the body's top the frame begins 90 above it.
        offsetY = -(height + 20);
    }
    // At the bottom the base is the body's edge itself, because Restack subtracts height and gap
    // before it places a hint. The gap equals the margin, so the newest hint lands exactly on
    // targetY.
    const Stack stack{position, position == HintPosition::BottomRight ? area.bottom : area.top + kMargin, kGap, body,
                      positionClass};

    Query frame(kMarkup);
    const Icon icon = IconOf(type);
    if (icon.glyph != nullptr) {
        frame.Find(kIconSelector).Text(icon.glyph).AddClass(icon.className);
    }
    // The centre hint is 40 high and shows its title alone; the text is still written to the
    // hidden element.
    if (center) {
        frame.Find(kDetailSelector).Hide();
    }
    frame.Find(kTextSelector).Text(title);
    frame.Find(kDetailSelector).Text(text);
    frame.AddClass(positionClass);
    // The body is the clicked frame's parent: a handler of the frame holding the body would hold the frame,
    // and a page that is never unloaded would keep both.
    frame.Click([unbodied = Stack{stack.position, stack.baseY, stack.gap, Query(), stack.positionClass}](
                    ObjectLocalPtr<dom::Event> click) {
        Query clicked(click->GetCurrentTarget());
        Stack restack = unbodied;
        // Taken before the detach, since a detached frame has no parent to restack.
        restack.body = clicked.Parent();
        clicked.Detach();
        Restack(restack);
    });
    const float left = targetX + offsetX;
    const float top = targetY + offsetY;
    // Placed at its starting point before it is appended, so it doesn't first show up somewhere
    // else.
    frame.OffsetRect(Rect(left, top, left + width, top + height));
    Query(body).Append(frame);

    const std::shared_ptr<Window> window = document ? document->GetDefaultView() : nullptr;
    if (!window) {
        return;
    }
    const int timer = window->SetInterval(frame.Uuid(), [document, frame]() mutable { SlideIn(document, frame); }, kTick);
    // Restack reads the offsets, sizes and progress of this frame below, and SlideIn reads the
    // rest, so the entries must be written before that call.
    frame.Data(kTimer, timer)
        .Data(kTicker, 0.0f)
        .Data(kTargetX, targetX)
        .Data(kTargetY, targetY)
        .Data(kOffsetX, offsetX)
        .Data(kOffsetY, offsetY)
        .Data(kSizeX, width)
        .Data(kSizeY, height);
    Restack(stack);
}

void HintBox::Restack(const Stack& stack)
{
    // Frames are appended at the end, so Eq(-1) is the newest and the loop goes from new to old.
    // At the bottom, with the edge at 600 and heights of 80, the tops are 510, 420, 330; at the
    // top, with a base of 10, they are 10, 100, 190.
    const Query hints = stack.body.Children(L"." + stack.positionClass);
    float y = stack.baseY;
    for (int k = 1; k <= hints.GetLength(); ++k) {
        Query hint = hints.Eq(-k);
        const float height = Number(hint, kSizeY);
        if (stack.position == HintPosition::BottomRight) {
            y -= height + stack.gap;
        }
        // A hint that is still sliding in keeps its progress and takes the new row at once.
        Place(hint, Number(hint, kTicker), y);
        // Stored so that the next tick of SlideIn heads for the new row and doesn't pull the hint
        // back to the old one.
        hint.Data(kTargetY, y);
        if (stack.position != HintPosition::BottomRight) {
            y += height + stack.gap;
        }
        // Counted from the newest, so the sixth hint and older ones leave the page.
        if (k > kStacked) {
            hint.Detach();
        }
    }
}

void HintBox::SlideIn(const ObjectLocalPtr<dom::Document>& document, Query& frame)
{
    const int timer = frame.Data(kTimer).GetInt();
    // Capped at 1 because repeated steps of 0.1 don't add up exactly in floating point, and going
    // past 1 would carry the frame beyond its target.
    const float p = std::min(1.0f, Number(frame, kTicker) + kStep);
    Place(frame, p, Number(frame, kTargetY));
    if (p >= 1) {
        if (const std::shared_ptr<Window> window = document->GetDefaultView()) {
            const std::wstring name = frame.Uuid();
            // The repeating timer is stopped before the wait is set; otherwise each further tick
            // at full progress would start another wait.
            window->ClearInterval(name, timer);
            window->SetTimeout(name, [document, frame] { AutoClose(document, frame); }, kRest);
        }
    }
    // The entry stays at 1 during the rest, so a Restack in that time puts the hint right on its
    // target.
    frame.Data(kTicker, p);
}

void HintBox::AutoClose(const ObjectLocalPtr<dom::Document>& document, Query frame)
{
    const std::shared_ptr<Window> window = document->GetDefaultView();
    if (!window) {
        return;
    }
    const int timer = window->SetInterval(frame.Uuid(), [document, frame]() mutable { FadeOut(document, frame); }, kTick);
    // The fade reuses both entries: the new id replaces that of the slide, so FadeOut clears its
    // own timer, and progress starts again from 0.
    frame.Data(kTimer, timer).Data(kTicker, 0.0f);
}

void HintBox::FadeOut(const ObjectLocalPtr<dom::Document>& document, Query& frame)
{
    const float p = std::min(1.0f, Number(frame, kTicker) + kStep);
    const Variant shown = frame.Css(cssom::CssPropertyName::BackgroundColor);
    // A background that isn't given as a colour is faded as black.
    Color colour = shown.IsColor() ? shown.GetColor() : Color(0.0f, 0.0f, 0.0f, 1.0f);
    // Set from the progress and not multiplied into the alpha read back, so the fade is even: p =
    // 0.3 gives 0.7. The background alone fades.
    colour.a = 1 - p;
    frame.Css(cssom::CssPropertyName::BackgroundColor, Variant(colour));
    if (p >= 1) {
        // The query still holds the frame after this, so its uuid and timer id can be read below.
        frame.Detach();
        if (const std::shared_ptr<Window> window = document->GetDefaultView()) {
            window->ClearInterval(frame.Uuid(), frame.Data(kTimer).GetInt());
        }
    }
    frame.Data(kTicker, p);
}

// Moves in a straight line from target plus offset at p = 0 to the target at p = 1: a target of
// 740 with an offset of 270 gives a left of 875 at p = 0.5. The row comes in as y because Restack
// places a hint before it stores the new target.
void HintBox::Place(Query& frame, float p, float y)
{
    const float left = (1 - p) * Number(frame, kOffsetX) + Number(frame, kTargetX);
    const float top = (1 - p) * Number(frame, kOffsetY) + y;
    frame.OffsetRect(Rect(left, top, left + Number(frame, kSizeX), top + Number(frame, kSizeY)));
}

}  // namespace norvane::tessel::ui::detail
