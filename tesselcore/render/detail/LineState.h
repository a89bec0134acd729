#pragma once

#include "tesselcore/render/NodeRenderState.h"

namespace norvane::tessel::dom {
class Element;
class Node;
}  // namespace norvane::tessel::dom

namespace norvane::tessel::detail {

// The shares the children of a flex container with many of them in one line add to its line state
// (NodeLineState), counted and taken back as the passes measure and place the children and as children
// leave, so that a change to a few children is measured and placed without going over the others.

// A container keeps a line state from this many children in flow on.
inline constexpr int kManyLineChildren = 32;

// What the measure pass gave a child: whether it is displayed and in flow, its outer size along and
// across its parent's line, and whether it grows or is sized in a way the sums cannot follow exactly.
struct MeasuredShare {
    bool counted = false;
    bool inFlow = false;
    bool irregular = false;
    bool growing = false;
    float main = 0;
    float cross = 0;

    bool operator==(const MeasuredShare&) const = default;
};

// The container's line state while its sums tell its children's; null otherwise.
dom::NodeLineState* KeptLine(dom::NodeRenderState& container);
// The kept line state of a packed line, whose children follow each other along it without reaching
// outside their boxes; null otherwise.
dom::NodeLineState* PackedLine(dom::NodeRenderState& container);
// Where the child starts and ends along its parent's line, in the parent's coordinates.
float LineStart(const dom::Node& child, bool row);
float LineEnd(const dom::Node& child, bool row);
// Whether the child takes part in its parent's line: a text or an element displayed.
bool IsLineItem(const dom::Node& child);
// Whether the child of a packed line reaches into the window the line was last moved in.
bool ReachesWindow(const dom::Node& child, const dom::NodeLineState& line, bool row);
// The first child of a packed line after the children that end before from (or the first child), found
// from the line's first shown child by walking back or on, which then becomes the first shown.
dom::Node* FirstReaching(dom::Node& container, dom::NodeLineState& line, float from);
// The page position of the node's border box as the last frame laid it out, also where a packed line
// left the node (or an ancestor) out of view with its position of before.
tessel::Offset PagePosition(const dom::Node& node);
// The child's measured share in a line along the main axis of row (or column) direction.
MeasuredShare MeasuredShareOf(const dom::Node& child, bool row);
// Counts the child's share after it was measured again, before being its share before: a child whose
// share changed is no longer placed.
void CountMeasured(dom::NodeLineState& line, dom::Node& child, const MeasuredShare& before, bool row);
// Takes the placed share of the child out, or puts it in where it was just placed.
void Unplace(dom::NodeLineState& line, dom::Node& child, bool row);
void Place(dom::NodeLineState& line, dom::Node& child, bool row);
// After a full layout of the element: counts its line state anew when it is a flex line of many children
// in flow, and drops it otherwise. packed says that every child went right after the one before it.
void CountLine(dom::Element& container, int inFlow, float innerCross, const Rect& window, bool packed);
// A child leaving the container: its shares leave the line, and the next child is placed anew.
void ForgetLineChild(dom::NodeRenderState& container, dom::Node& child);
// Every child leaving: the line state goes.
void DropLine(dom::NodeRenderState& container);
// Marks the line state for counting anew at the next full layout, when the container itself changed.
void StaleLine(dom::NodeRenderState& container);

}  // namespace norvane::tessel::detail
