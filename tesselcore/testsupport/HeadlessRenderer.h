#pragma once

#include "tesselcore/testsupport/SilentRenderer.h"

namespace norvane::tessel::dom {
class Document;
class Element;
class Node;
class Text;
}  // namespace norvane::tessel::dom

namespace norvane::tessel::test {

// A renderer without drawing for page tests and tools: each frame does of the style pass only what the
// document model relies on. It loads the sheets of the head's links when the document asks for it
// (their custom variables fill the document's root style context), connects every displayed custom
// element and gives a closed one with a style text its own style context, disconnects the subtree of
// an element whose inline display became none, and lays out text nodes on one line or within the
// content width of a parent that has one. It places no boxes and paints nothing.
class HeadlessRenderer : public SilentRenderer {
public:
    HeadlessRenderer();
    ~HeadlessRenderer() override;

    void Draw(bool deferPaint) override;

private:
    void LoadLinkedSheets(dom::Document& document);
    void StyleNode(const ObjectLocalPtr<dom::Node>& node, const std::wstring& location);
    void StyleShadowScope(dom::Element& element, const std::wstring& location);
    void LayoutText(dom::Text& text, const dom::Node& parent);
};

}  // namespace norvane::tessel::test
