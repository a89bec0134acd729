/*
 * Reads the text boxes a render tool prints and finds the texts that are hard to read.
 * ReadTextBoxes turns the lines of the section into records, and CrowdedTexts checks these first
 * one by one, then in pairs, and describes what it finds in words for a test's failure message.
 */
#include "TextBoxDump.h"

#include <algorithm>
#include <sstream>

namespace norvane::tessel::test {

namespace {

// Layout rounds to whole pixels; half a pixel either way is the same place.
constexpr float kSlack = 0.5F;

// Reads four numbers and the bar that closes the group. False means that the line does not have
// this form, and the rectangle may then be partly filled.
bool ReadRect(std::istringstream& in, Rect& rect)
{
    std::string bar;
    return static_cast<bool>(in >> rect.left >> rect.top >> rect.right >> rect.bottom) && (in >> bar) && bar == "|";
}

std::string Describe(const TextBox& text)
{
    std::ostringstream out;
    out << text.text << " at (" << text.box.left << ", " << text.box.top << ")-(" << text.box.right << ", " << text.box.bottom
        << ")";
    return out.str();
}

// The length two ranges share; a negative result is the gap between them. For 0 to 10 and 12 to 20
// it is 10 - 12 = -2.
float Overlap(float lowA, float highA, float lowB, float highB)
{
    return std::min(highA, highB) - std::max(lowA, lowB);
}

}  // namespace

std::vector<TextBox> ReadTextBoxes(const std::string& output)
{
    std::vector<TextBox> texts;
    const std::size_t start = output.find("== text boxes\n");
    if (start == std::string::npos) {
        return texts;
    }
    std::istringstream lines(output.substr(start + 14));
    std::string line;
    while (std::getline(lines, line) && !line.starts_with("==")) {
        std::istringstream in(line);
        TextBox text;
        std::string bar;
        // A line that does not start with three rectangles and a font size is passed over, without
        // ending the section.
        if (!ReadRect(in, text.box) || !ReadRect(in, text.shown) || !ReadRect(in, text.cell) || !(in >> text.fontSize >> bar)) {
            continue;
        }
        std::string rest;
        std::getline(in, rest);
        // From the first quote to the last, so quotes inside the text are kept. Without such a
        // pair the rest of the line is taken as it is.
        const std::size_t open = rest.find('"');
        const std::size_t close = rest.rfind('"');
        text.text = open != std::string::npos && close > open ? rest.substr(open + 1, close - open - 1) : rest;
        texts.push_back(std::move(text));
    }
    return texts;
}

std::vector<std::string> CrowdedTexts(const std::vector<TextBox>& texts)
{
    std::vector<std::string> faults;
    for (const TextBox& text : texts) {
        // One line is expected to stay below twice the font size: at size 12 a height of 16 passes
        // and 24 is reported.
        if (text.box.GetHeight() >= 2 * text.fontSize) {
            faults.push_back(Describe(text) + " runs over more than one line");
        }
        if (text.box.left < text.cell.left - kSlack || text.box.right > text.cell.right + kSlack) {
            faults.push_back(Describe(text) + " runs out of its cell, " + std::to_string(text.cell.left) + " to " +
                             std::to_string(text.cell.right));
        }
    }
    for (std::size_t a = 0; a < texts.size(); ++a) {
        for (std::size_t b = a + 1; b < texts.size(); ++b) {
            // The shown parts are compared, so text that is clipped away cannot collide with
            // anything.
            const Rect& one = texts[a].shown;
            const Rect& other = texts[b].shown;
            const float across = Overlap(one.left, one.right, other.left, other.right);
            const float down = Overlap(one.top, one.bottom, other.top, other.bottom);
            if (across > kSlack && down > kSlack) {
                faults.push_back(Describe(texts[a]) + " overlaps " + Describe(texts[b]));
            } else if (down > std::min(one.GetHeight(), other.GetHeight()) / 2 && across > -kNearest) {
                // Two texts count as on one line when they share more than half the height of the
                // lower one. A gap of 1.5 pixels is then reported, a gap of 2 is not.
                faults.push_back(Describe(texts[a]) + " touches " + Describe(texts[b]));
            }
        }
    }
    return faults;
}

}  // namespace norvane::tessel::test
