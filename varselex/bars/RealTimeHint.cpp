/*
 * Runs each notice box as a chain of timer callbacks. Show fills the box, appends it and starts
 * the slide interval; the last slide tick sets the wait, the wait starts the fade, and the last
 * fade tick removes the box. Slide and fade keep their interval id in one data value and the wait
 * its own in another, so an old id is cleared before a new one takes its place. A re-stack writes
 * a new target top into the box's data, where the next slide tick picks it up.
 */
#include "varselex/bars/RealTimeHint.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Variant.h"
#include "tesselcore/runtime/Window.h"

#include <algorithm>
#include <memory>

namespace norvane::tessel::test {

namespace {

constexpr const wchar_t* kTemplate =
    L"<div class=\"real-time-hint-frame\">"
    L"<div class=\"real-time-hint-top\">"
    L"<div class=\"real-time-hint-top-icon\">&#xe6a9;</div>"
    L"<div class=\"real-time-hint-top-title\">警告/提示</div>"
    L"<div class=\"real-time-hint-top-fill\"></div>"
    L"<div class=\"real-time-hint-top-close\">&#xe6a6;</div>"
    L"</div>"
    L"<div class=\"real-time-hint-content\">内容区域</div>"
    L"<div class=\"real-time-hint-bottom\">"
    L"<div class=\"real-time-hint-bottom-checkbox\"></div>"
    L"<div class=\"real-time-hint-bottom-checkbox-tab\">不再提示</div>"
    L"<div class=\"real-time-hint-bottom-fill\"></div>"
    L"<div class=\"real-time-hint-bottom-time\">14:34:18</div>"
    L"</div>"
    L"</div>";

// LayoutBoxes picks the stack out of the body's children by this class, so a box without it would
// be neither moved nor counted.
constexpr const wchar_t* kPositionClass = L"tessel-ui-hint-box-frame-position-2";
constexpr const wchar_t* kCheckedName = L"/RealTimeHint/hint-checked";
constexpr const wchar_t* kCheckMark = L"\x221a";

constexpr const wchar_t* kTimer = L"animation-timer";
constexpr const wchar_t* kTicker = L"animation-tiker";
constexpr const wchar_t* kTargetX = L"animation-target-x";
constexpr const wchar_t* kTargetY = L"animation-target-y";
constexpr const wchar_t* kOffsetX = L"animation-offset-x";
constexpr const wchar_t* kOffsetY = L"animation-offset-y";
constexpr const wchar_t* kSizeX = L"animation-size-x";
constexpr const wchar_t* kSizeY = L"animation-size-y";
constexpr const wchar_t* kTimeout = L"animation-timeout";

constexpr float kWidth = 370;
constexpr float kHeight = 88;
constexpr float kMargin = 5;
// Must not fall below kWidth + kMargin, here 375, or a box would start partly inside the body's
// right edge.
constexpr float kSlide = 380;
constexpr float kGap = 5;
// The lowest box sits this many gaps higher still.
constexpr float kLowestLift = 7;
constexpr int kMostBoxes = 5;
constexpr int kTick = 20;
constexpr float kStep = 0.1f;
constexpr int kHold = 5000;

// The look of a hint type; none for a type outside the table.
struct TypeLook {
    const wchar_t* glyph;
    const wchar_t* boxClass;
    const wchar_t* iconClass;
};

const TypeLook* LookOf(int type)
{
    static const TypeLook looks[] = {
        {L"\xe6a8", L"real-time-hint-frame-info", L"real-time-hint-icon-info"},
        {L"\xe6a9", L"real-time-hint-frame-warning", L"real-time-hint-icon-warning"},
        {L"\xe6af", L"real-time-hint-frame-warning", L"real-time-hint-icon-warning"},
        {L"\xe6a7", L"real-time-hint-frame-success", L"real-time-hint-icon-success"},
    };
    // Types count from 1 and the rows from 0, so type 4 reads row 3. A new row needs the upper
    // bound raised with it.
    return type >= 1 && type <= 4 ? &looks[type - 1] : nullptr;
}

float Number(const Query& box, const wchar_t* name)
{
    return box.Data(name).GetFloat();
}

// A step of the animation's progress, in single precision so that ten steps reach 1.
float Advanced(const Query& box)
{
    // Ten additions of 0.1f end slightly above 1; the cap keeps 1 - t from going negative in Place
    // and in the fade's alpha.
    return std::min(1.0f, Number(box, kTicker) + kStep);
}

}  // namespace

void RealTimeHint::Show(const ObjectLocalPtr<dom::Document>& document, const std::wstring& title,
                        const std::wstring& text, int type)
{
    Query box(kTemplate);
    if (type == 0 || !document) {
        return;
    }
    Query body(document, L"body");
    const Rect area = body.OffsetRect();
    // For a body whose right and bottom edges are at 1000 and 700, x is 625 and y0 is 607; y0
    // holds only until LayoutBoxes sets the top within the stack.
    const float x = area.right - kWidth - kMargin;
    const float y0 = area.bottom - kHeight - kMargin;
    const HintStack stack{area.bottom, kGap, body, kPositionClass};

    if (const TypeLook* look = LookOf(type)) {
        box.Find(L".real-time-hint-top-icon").Text(look->glyph).AddClass(look->iconClass);
        box.Find(L".real-time-hint-frame").AddClass(look->boxClass);
    }
    box.Find(L".real-time-hint-top-title").Text(title);
    box.Find(L".real-time-hint-content").Text(text).Attr(L"title", text);
    box.Find(L".real-time-hint-bottom-time").Text(Utility::TimestampToTimeString(Utility::GetCurrentTimestamp()));
    box.AddClass(kPositionClass);

    // The box is found from the glyph and the body from the box, and the document is held weakly: a
    // listener holding the box, the body or the document it is in would keep them all alive in a page
    // that is never unloaded.
    const ObjectLocalWeakPtr<dom::Document> weakDocument = document;
    const HintStack unbodied{stack.baseY, stack.gap, Query(), stack.positionClass};
    box.Find(L".real-time-hint-top-close").Click([weakDocument, unbodied](ObjectLocalPtr<dom::Event> event) {
        Query closed = Query(event->GetCurrentTarget()).Closest(L".real-time-hint-frame");
        HintStack restack = unbodied;
        // Read while the box is still in the body, since OnCloseClick removes it before it lays
        // out the rest.
        restack.body = closed.Parent();
        OnCloseClick(weakDocument.Lock(), closed, restack);
    });
    box.Find(L".real-time-hint-bottom-checkbox").Click(&RealTimeHint::OnCheckboxClick);
    box.MouseEnter([weakDocument](ObjectLocalPtr<dom::Event> event) { OnMouseEnter(weakDocument.Lock(), event); });
    box.MouseLeave([weakDocument](ObjectLocalPtr<dom::Event> event) { OnMouseLeave(weakDocument.Lock(), event); });

    box.OffsetRect(Rect(x + kSlide, y0, x + kSlide + kWidth, y0 + kHeight));
    body.Append(box);

    const std::shared_ptr<Window> window = document->GetDefaultView();
    if (!window) {
        return;
    }
    const int timer = window->SetInterval(box.Uuid(), [document, box]() mutable { SlideInTick(document, box); }, kTick);
    // These must be stored before LayoutBoxes runs, which takes the height and the progress from
    // them and passes the box to Place for the rest.
    box.Data(kTimer, timer)
        .Data(kTicker, 0.0f)
        .Data(kTargetX, x)
        .Data(kTargetY, y0)
        .Data(kOffsetX, kSlide)
        .Data(kOffsetY, 0.0f)
        .Data(kSizeX, kWidth)
        .Data(kSizeY, kHeight);
    LayoutBoxes(stack);
}

void RealTimeHint::LayoutBoxes(const HintStack& stack)
{
    const Query boxes = stack.body.Children(L"." + stack.positionClass);
    float y = stack.baseY;
    for (int i = 0; i < boxes.GetLength(); ++i) {
        // Negative indexes count from the end, so the walk goes from the newest box, appended
        // last, up to the oldest.
        Query box = boxes.Eq(-1 - i);
        // With a bottom edge at 700 the newest box gets 700 - 93 - 35 = 572, the next 479, then
        // 386, 293 and 200.
        y -= stack.gap + Number(box, kSizeY);
        if (i == 0) {
            y -= kLowestLift * stack.gap;
        }
        Place(box, Number(box, kTicker), y);
        box.Data(kTargetY, y);
        // i is 5 for the sixth box from the bottom, the first one over the limit.
        if (i + 1 > kMostBoxes) {
            box.Remove();
        }
    }
}

void RealTimeHint::SlideInTick(const ObjectLocalPtr<dom::Document>& document, Query& box)
{
    const float t = Advanced(box);
    // The top is read anew on each tick, so a box moved up by a later Show slides on at its new
    // height.
    Place(box, t, Number(box, kTargetY));
    if (t >= 1) {
        if (const std::shared_ptr<Window> window = document->GetDefaultView()) {
            const std::wstring name = box.Uuid();
            window->ClearInterval(name, box.Data(kTimer).GetInt());
            // A leave during the slide may have started a wait already; one wait, one fade.
            window->ClearTimeout(name, box.Data(kTimeout).GetInt());
            box.Data(kTimeout, window->SetTimeout(name, [document, box]() mutable { StartFadeOut(document, box); }, kHold));
        }
    }
    box.Data(kTicker, t);
}

void RealTimeHint::StartFadeOut(const ObjectLocalPtr<dom::Document>& document, Query& box)
{
    const std::shared_ptr<Window> window = document->GetDefaultView();
    if (!window) {
        return;
    }
    const std::wstring name = box.Uuid();
    // A fade already running would otherwise tick for ever once its id is overwritten.
    window->ClearInterval(name, box.Data(kTimer).GetInt());
    const int timer = window->SetInterval(name, [document, box]() mutable { FadeOutTick(document, box); }, kTick);
    // The slide left the progress at 1; without the reset the first fade tick would already remove
    // the box.
    box.Data(kTimer, timer).Data(kTicker, 0.0f);
}

void RealTimeHint::FadeOutTick(const ObjectLocalPtr<dom::Document>& document, Query& box)
{
    const float t = Advanced(box);
    Color colour = box.Css(cssom::CssPropertyName::BackgroundColor).GetColor();
    // Only the alpha is replaced, so the box keeps its own colour: the third tick sets about 0.7.
    colour.a = 1 - t;
    box.Css(cssom::CssPropertyName::BackgroundColor, Variant(colour));
    if (t >= 1) {
        box.Remove();
        if (const std::shared_ptr<Window> window = document->GetDefaultView()) {
            window->ClearInterval(box.Uuid(), box.Data(kTimer).GetInt());
        }
    }
    box.Data(kTicker, t);
}

void RealTimeHint::OnCloseClick(const ObjectLocalPtr<dom::Document>& document, Query& box, const HintStack& stack)
{
    // The listeners pass what they got from locking a weak pointer, which is null once the
    // document is gone, hence the check before the window is asked for.
    if (const std::shared_ptr<Window> window = document ? document->GetDefaultView() : nullptr) {
        window->ClearTimeout(box.Uuid(), box.Data(kTimeout).GetInt());
    }
    box.Remove();
    LayoutBoxes(stack);
}

void RealTimeHint::OnCheckboxClick(ObjectLocalPtr<dom::Event> event)
{
    Query checkbox(event->GetCurrentTarget());
    // The text is the state: empty means unticked. ticked is the state before the click, so a
    // click that sets the mark broadcasts "false".
    const bool ticked = !checkbox.Text().empty();
    checkbox.Text(ticked ? std::wstring() : std::wstring(kCheckMark));
    dataservice::GetDataService()->BroadcastMessage(kCheckedName, ticked ? L"true" : L"false");
}

void RealTimeHint::OnMouseEnter(const ObjectLocalPtr<dom::Document>& document, ObjectLocalPtr<dom::Event> event)
{
    const Query box(event->GetCurrentTarget());
    if (const std::shared_ptr<Window> window = document ? document->GetDefaultView() : nullptr) {
        // Stops the wait alone; a slide or fade under way has its id in kTimer and goes on.
        window->ClearTimeout(box.Uuid(), box.Data(kTimeout).GetInt());
    }
}

void RealTimeHint::OnMouseLeave(const ObjectLocalPtr<dom::Document>& document, ObjectLocalPtr<dom::Event> event)
{
    Query box(event->GetCurrentTarget());
    const std::shared_ptr<Window> window = document ? document->GetDefaultView() : nullptr;
    if (!window) {
        return;
    }
    const std::wstring name = box.Uuid();
    // Only the newest wait may start the fade.
    window->ClearTimeout(name, box.Data(kTimeout).GetInt());
    box.Data(kTimeout, window->SetTimeout(name, [document, box]() mutable { StartFadeOut(document, box); }, kHold));
}

void RealTimeHint::Place(Query& box, float t, float top)
{
    // The offset shrinks as t grows: at 0.5 the box is 190 right of its target, at 1 exactly on
    // it. kOffsetY is 0, so the slide is level.
    const float left = Number(box, kTargetX) + (1 - t) * Number(box, kOffsetX);
    const float y = top + (1 - t) * Number(box, kOffsetY);
    box.OffsetRect(Rect(left, y, left + Number(box, kSizeX), y + Number(box, kSizeY)));
}

}  // namespace norvane::tessel::test
