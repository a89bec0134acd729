#pragma once

#include "tesselcore/dom/Node.h"

#include <string>

namespace norvane::tessel::dom {

// The base of nodes that carry text.
class CharacterData : public Node {
public:
    virtual std::wstring GetData() const = 0;
    virtual void SetData(std::wstring data) = 0;
};

}  // namespace norvane::tessel::dom
