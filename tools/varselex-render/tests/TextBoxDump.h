#pragma once

#include "tesselcore/runtime/Rect.h"

#include <string>
#include <vector>

namespace norvane::tessel::test {

// One text of a render tool's "== text boxes" section: its laid-out box, the part of it that shows,
// the content box of the element holding it (page pixels), its font size and the text.
struct TextBox {
    Rect box;
    Rect shown;
    Rect cell;
    float fontSize = 0;
    std::string text;
};

// The texts of the section, in document order; none when the output has no such section.
std::vector<TextBox> ReadTextBoxes(const std::string& output);

// What keeps texts from being read, one line each, naming the texts: a text on more than one line, a
// text that runs out of its cell's width, two texts whose shown parts overlap, and two texts on one
// line less than kNearest pixels apart. Empty when every text stands clear.
std::vector<std::string> CrowdedTexts(const std::vector<TextBox>& texts);
inline constexpr float kNearest = 2;

}  // namespace norvane::tessel::test
