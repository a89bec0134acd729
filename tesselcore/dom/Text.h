#pragma once

#include "tesselcore/dom/CharacterData.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/runtime/Size.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::dom {

// The node that carries a run of text: breaks it into lines for a font and a width, character by
// character through the rendering context's measurements, caches the result and draws the lines that
// show. A long text is measured from the widths of its characters, each measured once, and its lines are
// kept and drawn in pieces, so that what it costs grows with its length, not with a shaping of all of it.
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

    // One line of the last layout, or a piece of one, its box relative to the node's content origin: the
    // characters from start, followed by "..." where the text was cut.
    struct Line {
        Rect box;
        std::size_t start = 0;
        std::size_t length = 0;
        bool ellipsis = false;
    };
    // In order from the top, the pieces of a line from the left.
    const std::vector<Line>& GetLines() const;
    std::wstring GetLineText(const Line& line) const;
    tessel::Size GetSize() const;

    // The font family names the process's texts share now: each that some text was last laid out in.
    static std::size_t GetSharedFamilyCount();

private:
    // A font family name shared by the texts that name it: an entry of a process-wide table, which keeps
    // a name while some text holds it. None stands for the empty family.
    class SharedFamily {
    public:
        SharedFamily() = default;
        SharedFamily(const SharedFamily& other);
        SharedFamily& operator=(const SharedFamily& other);
        ~SharedFamily();

        bool Is(const std::wstring& family) const;
        void Set(const std::wstring& family);

    private:
        // The name and the number of texts holding it.
        std::pair<const std::wstring, std::size_t>* entry_ = nullptr;
    };

    // The text, and the last layout with the arguments it was made for. A layout into one line of the
    // whole text keeps no line until one is asked for: most texts of a long page are never drawn.
    struct Fields {
        std::wstring data;
        // The text the lines were laid out from, while a changed one waits for its layout.
        std::wstring laidOut;
        bool changed = false;
        SharedFamily family;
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
    const std::wstring& LaidOutText() const { return fields_.changed ? fields_.laidOut : fields_.data; }

    mutable Fields fields_;
};

}  // namespace norvane::tessel::dom
