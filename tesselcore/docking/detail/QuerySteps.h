#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/EventTarget.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/ui/detail/ElementChildren.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace norvane::tessel::ui::detail {

// Small steps over element sets that the layout controls share.

// The nearest element sibling after, or before, each node of the set.
Query NextElement(const Query& set);
Query PrevElement(const Query& set);
// Whether the first element's flex-basis, inline or computed, is a CSS length.
bool HasLengthBasis(const Query& element);
// The first element's flex-direction keyword as its number; 0 without one.
int FlexDirectionOf(const Query& element);
// Fixed: flex-basis in px, flex-grow 0 and flex-shrink 0.
void MakeFixed(Query elements, float pixels);
// Flexible: no inline flex-basis, flex-grow 1 and flex-shrink 1.
void MakeFlexible(Query elements);
// The document's body, or an empty set.
Query BodyOf(const ObjectLocalPtr<dom::Document>& document);
// Queues the job on the document's window under the document's uuid, without a full redraw, to run
// after the current task and the layout pass that follows it; nothing without a window.
void PostAfterLayout(const ObjectLocalPtr<dom::Document>& document, std::function<void()> job);
// A float read from text data, as wcstof reads it; 0 for data that is no text.
float TextNumber(const Query& element, const wchar_t* name);
// The parameter of a custom event; empty for any other event.
std::wstring CustomParam(const ObjectLocalPtr<dom::Event>& event);

// A listener that calls the owner's handler while the owner lives and does nothing after, so that a
// control's elements can outlive it.
template <typename Owner>
dom::EventListener Weakly(const std::shared_ptr<Owner>& owner, void (Owner::*handler)(const ObjectLocalPtr<dom::Event>&))
{
    return [weak = std::weak_ptr<Owner>(owner), handler](ObjectLocalPtr<dom::Event> event) {
        if (const std::shared_ptr<Owner> alive = weak.lock()) {
            (alive.get()->*handler)(event);
        }
    };
}

}  // namespace norvane::tessel::ui::detail
