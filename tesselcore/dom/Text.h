#pragma once

#include "tesselcore/dom/CharacterData.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/runtime/Size.h"

#include <string>
#include <vector>

namespace norvane::tessel::dom {

// The node that carries a run of text: breaks it into lines for a font and a width, character by
// character through the rendering context's measurements, caches the result and draws the lines.
class Text : public CharacterData {
public:
    Text();
    explicit Text(std::wstring data);
    ~Text() override;

    // Draws the lines of the last layout at the node's box position with its computed text style.
    void Draw(ObjectLocalPtr<RenderingContext>& context) override;
    std::wstring GetNodeName() const override;
    NodeType GetNodeType() const override;
    // The flags are ignored: a parentless copy of the text and of the last layout.
    ObjectLocalPtr<Node> CloneNode(bool copyListeners, bool copyData, bool deep) const override;
    std::wstring GetData() const override;
    // A different text is laid out again at the next frame.
    void SetData(std::wstring data) override;

    // Lays the text out in lines no wider than maxWidth (a single character wider than it still makes a
    // line), or on one line when singleLine is set or maxWidth is 0. With singleLine, ellipsis asks on
    // entry for a cut with "..." when the text does not fit and tells on return whether it was cut.
    // An unchanged text with unchanged arguments returns the cached result without measuring.
    tessel::Size Layout(ObjectLocalPtr<RenderingContext>& context, const std::wstring& family, float size,
                        float maxWidth, bool singleLine, bool& ellipsis);

    // One line of the last layout, its box relative to the node's content origin.
    struct Line {
        Rect box;
        std::wstring text;
    };
    const std::vector<Line>& GetLines() const;
    tessel::Size GetSize() const;

private:
    // The text, and the last layout with the arguments it was made for. A layout into one line of the
    // whole text keeps no line until one is asked for: most texts of a long page are never drawn.
    struct Fields {
        std::wstring data;
        bool changed = false;
        // An entry of the process's table of families, which stays; null stands for the empty family.
        const std::wstring* family = nullptr;
        float size = 0;
        float maxWidth = 0;
        bool singleLine = false;
        bool ellipsisRequested = false;
        bool truncated = false;
        bool wholeLinePending = false;
        tessel::Size layoutSize;
        std::vector<Line> lines;
    };

    // Makes the line of a whole-text layout that has none yet.
    void MakePendingLine() const;

    mutable Fields fields_;
};

}  // namespace norvane::tessel::dom
