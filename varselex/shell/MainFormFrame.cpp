/*
 * Runs the window's title bar by turning its mouse events into short commands for the host. A
 * press on a move area or the menu icon arms a drag and stores where it began, later moves report
 * drag activity once they pass the threshold, and a release forgets both. Each of the two zones
 * has its own press point, and one armed flag covers both.
 */
#include "varselex/shell/MainFormScript.h"

#include "tesselcore/dom/MouseEvent.h"

#include <cmath>

namespace norvane::tessel::test {

namespace {

constexpr const wchar_t* kArea = L".move-response-area";
constexpr const wchar_t* kLeftArea = L".move-response-area-left";
constexpr const wchar_t* kIcon = L".menu-top-icon";
// A move counts as a drag beyond this distance on either axis.
constexpr float kDragThreshold = 3;

bool InArea(const Query& target)
{
    return target.Closest(kArea) || target.Closest(kLeftArea);
}

// Strictly greater, axis by axis: from 100,100 a move to 103,103 is not yet a drag, while 104,100
// is one.
bool Moved(float fromX, float fromY, float x, float y)
{
    return std::fabs(fromX - x) > kDragThreshold || std::fabs(fromY - y) > kDragThreshold;
}

}  // namespace

void MainFormScript::SendHost(const std::wstring& command)
{
    NativeCall(std::wstring(), command, nullptr);
}

void MainFormScript::BindFrameEvents()
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    for (const auto& [selector, command] : {std::pair{L".min", L"min"}, std::pair{L".max", L"max"}, std::pair{L".close", L"close"}}) {
        Query(document, selector).Click([this, command = std::wstring(command)](EventHandle) { SendHost(command); });
    }
    for (const wchar_t* area : {kArea, kLeftArea}) {
        Query(document, area).DblClick([this](EventHandle) { SendHost(L"max"); });
    }
    Query(document, L".quotation-list").Wheel([this](EventHandle event) { OnListWheel(event); });
    Query bar(document, L".menu-top");
    bar.MouseDown([this](EventHandle event) { OnBarPress(event); });
    bar.MouseMove([this](EventHandle event) { OnBarMove(event); });
    bar.MouseUp([this](EventHandle) { OnBarRelease(); });
}

void MainFormScript::OnBarPress(const EventHandle& event)
{
    const auto* mouse = dynamic_cast<const dom::MouseEvent*>(event.Get());
    const Query target(event->GetTarget());
    if (mouse == nullptr) {
        return;
    }
    if (InArea(target)) {
        SendHost(L"drag-invalidation");
        m_isDragArmed = true;
        m_areaPressPoint = {mouse->GetPageX(), mouse->GetPageY()};
    } else if (target.Closest(kIcon)) {
        SendHost(L"drag-invalidation");
        m_isDragArmed = true;
        m_iconPressPoint = {mouse->GetPageX(), mouse->GetPageY()};
    } else {
        // The press points keep their old values here; the cleared flag alone stops a later move
        // from counting as a drag.
        m_isDragArmed = false;
        SendHost(L"drag-invalidation");
    }
}

void MainFormScript::OnBarMove(const EventHandle& event)
{
    const auto* mouse = dynamic_cast<const dom::MouseEvent*>(event.Get());
    if (mouse == nullptr) {
        return;
    }
    const Query target(event->GetTarget());
    // The point is chosen by what lies under the pointer now. A zone not pressed since the last
    // Disarm has an unset point, which the test below rejects.
    const PressPoint* press = InArea(target) ? &m_areaPressPoint : target.Closest(kIcon) ? &m_iconPressPoint : nullptr;
    if (press != nullptr && press->IsSet() && Moved(press->x, press->y, mouse->GetPageX(), mouse->GetPageY()) &&
        m_isDragArmed) {
        SendHost(L"drag-activity");
    }
}

void MainFormScript::OnBarRelease()
{
    Disarm();
    SendHost(L"drag-invalidation");
}

// Also called for the host's move-up message, so a drag can end without a mouse release on the
// bar.
void MainFormScript::Disarm()
{
    m_isDragArmed = false;
    m_areaPressPoint = PressPoint();
    m_iconPressPoint = PressPoint();
}

}  // namespace norvane::tessel::test
