/*
 * Holds the state behind Document, in a header of its own so that the general and the focus code
 * can both reach it.
 */
#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/NodeStackingContext.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/render/NodeStyleContext.h"

namespace norvane::tessel::dom {

struct Document::Impl {
    // Weak, so a page does not keep its window alive.
    std::weak_ptr<Window> window;
    ObjectLocalPtr<Element> documentElement;
    ObjectLocalPtr<Element> activeElement;
    ObjectLocalPtr<Element> hoveredElement;
    ObjectLocalPtr<Text> tooltip;
    // Set by SaveLastActiveElement(), independent of later focus changes.
    ObjectLocalPtr<Element> savedActiveElement;
    std::wstring url;
    std::vector<ObjectLocalPtr<Script>> scripts;
    ObjectLocalPtr<NodeStackingContext> rootStackingContext;
    ObjectLocalPtr<NodeStyleContext> rootStyleContext;
    std::vector<Rect> dirtyRects;
};

}  // namespace norvane::tessel::dom
