#pragma once

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <string>

namespace norvane::tessel::test {

// The virtual-key number of a key event as text ("13" for Enter); empty for any other event.
std::wstring KeyCode(const ObjectLocalPtr<dom::Event>& event);

// The caret keys of a field: End ("35") puts the caret at the end of its text, Home ("36") at the
// start; other codes do nothing.
void MoveCaret(Query field, const std::wstring& code);

}  // namespace norvane::tessel::test
