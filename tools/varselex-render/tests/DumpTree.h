#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// One node of a page tool's document dump: an element with its classes and id, or a text.
struct DumpNode {
    std::string tag;
    std::string id;
    std::vector<std::string> classes;
    // Every attribute written with a quoted value, the id and the class among them.
    std::map<std::string, std::string> attributes;
    std::string text;
    std::vector<std::unique_ptr<DumpNode>> children;

    bool HasClass(const std::string& name) const;
    // The element children, in order.
    std::vector<const DumpNode*> Elements() const;
    // The texts below, in document order, joined.
    std::string Text() const;
    // The first element below, in document order, with the class or (for "#id") the id; null when none.
    const DumpNode* Find(const std::string& selector) const;
    // Every element below with the class, in document order.
    std::vector<const DumpNode*> FindAll(const std::string& className) const;
};

// The tree of the "== document" section of a dump; an empty root when there is none.
std::unique_ptr<DumpNode> ReadDump(const std::string& dump);

}  // namespace norvane::tessel::test
