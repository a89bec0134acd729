/*
 * Turns the indented text of a document dump into a tree of nodes that tests can search. ReadDump
 * builds the tree line by line, taking a node's parent from its depth in tabs; the other methods
 * walk that tree depth first. Parents own their children, so the plain pointers handed out are
 * good only while the root lives. An empty tag marks a text node or the root.
 */
#include "DumpTree.h"

#include <regex>
#include <sstream>

namespace norvane::tessel::test {

bool DumpNode::HasClass(const std::string& name) const
{
    for (const std::string& each : classes) {
        if (each == name) {
            return true;
        }
    }
    return false;
}

std::vector<const DumpNode*> DumpNode::Elements() const
{
    std::vector<const DumpNode*> elements;
    for (const auto& child : children) {
        if (!child->tag.empty()) {
            elements.push_back(child.get());
        }
    }
    return elements;
}

std::string DumpNode::Text() const
{
    std::string joined = text;
    for (const auto& child : children) {
        joined += child->Text();
    }
    return joined;
}

// A selector starting with # compares the id; with anything else the first character is dropped
// and the rest is taken as a class, so ".sell" looks for "sell". The node itself is not tested,
// just what lies below it.
const DumpNode* DumpNode::Find(const std::string& selector) const
{
    for (const auto& child : children) {
        const bool matches = selector.starts_with("#") ? child->id == selector.substr(1) : child->HasClass(selector.substr(1));
        if (!child->tag.empty() && matches) {
            return child.get();
        }
        if (const DumpNode* found = child->Find(selector)) {
            return found;
        }
    }
    return nullptr;
}

// A match does not stop the descent, so matches nested in a match are listed too, after their
// ancestor.
std::vector<const DumpNode*> DumpNode::FindAll(const std::string& className) const
{
    std::vector<const DumpNode*> found;
    for (const auto& child : children) {
        if (child->HasClass(className)) {
            found.push_back(child.get());
        }
        for (const DumpNode* below : child->FindAll(className)) {
            found.push_back(below);
        }
    }
    return found;
}

std::unique_ptr<DumpNode> ReadDump(const std::string& dump)
{
    auto root = std::make_unique<DumpNode>();
    const std::size_t start = dump.find("== document\n");
    if (start == std::string::npos) {
        return root;
    }
    // The heading with its line break is 12 characters long; reading starts behind it and ends at
    // the next line that starts with "== ".
    std::istringstream lines(dump.substr(start + 12));
    // The open elements by depth; the dump writes one tab per level. A tab index may be negative.
    std::vector<DumpNode*> open{root.get()};
    // Values are written as they are: a quote ends one only before a blank or the closing bracket, so
    // that a JSON text in a value stays whole.
    static const std::regex element(R"(<([-a-z0-9#]+)((?: [-A-Za-z0-9_]+(?:="(?:[^"]|"(?![ >]))*"|=-?[0-9]+)?)*)>)");
    static const std::regex attribute(R"( ([-A-Za-z0-9_]+)="((?:[^"]|"(?![ >]))*)\")");
    for (std::string line; std::getline(lines, line) && !line.starts_with("== ");) {
        const std::size_t depth = line.find_first_not_of('\t');
        if (depth == std::string::npos || line == "#1") {
            continue;
        }
        const std::string content = line.substr(depth);
        // Cutting the stack to depth + 1 closes the elements that ended: a line with two tabs
        // keeps the root and two elements, and the last of these is its parent. Closing tags can
        // therefore be skipped.
        open.resize(std::min(open.size(), depth + 1));
        // A stack still too short means that no open element stands one level above the line, so
        // it has no parent here.
        if (open.size() < depth + 1 || content.starts_with("</") || content == "#shadow-root") {
            continue;
        }
        auto node = std::make_unique<DumpNode>();
        std::smatch parts;
        // The whole line must have the form of an opening tag; otherwise it is kept as text.
        if (std::regex_match(content, parts, element)) {
            node->tag = parts[1];
            const std::string attributes = parts[2];
            for (std::sregex_iterator each(attributes.begin(), attributes.end(), attribute), end; each != end; ++each) {
                node->attributes[(*each)[1]] = (*each)[2];
                if ((*each)[1] == "id") {
                    node->id = (*each)[2];
                } else if ((*each)[1] == "class") {
                    std::istringstream names((*each)[2]);
                    for (std::string name; names >> name;) {
                        node->classes.push_back(name);
                    }
                }
            }
        } else {
            node->text = content;
        }
        // Taken before the move; the node stays at this address under its new owner.
        DumpNode* added = node.get();
        open.back()->children.push_back(std::move(node));
        if (!added->tag.empty()) {
            open.push_back(added);
        }
    }
    return root;
}

}  // namespace norvane::tessel::test
