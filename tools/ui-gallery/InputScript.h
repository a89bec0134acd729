#pragma once

#include "tesselcore/runtime/Script.h"

#include <string>

namespace norvane::tools::gallery {

// The gallery's page of the window's input: every pointer, wheel and key event that reaches the page is
// written into its log as "<type> <target>" (a wheel with its delta, a key with its code), a click on
// the box lights it, and a line appears 100 ms after the load, for the timers of the tools' input.
class InputScript : public tessel::Script {
protected:
    void OnLoad() override;

private:
    void Log(const std::wstring& line);
};

}  // namespace norvane::tools::gallery
