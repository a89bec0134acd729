#pragma once

#include "tesselcore/runtime/Script.h"

namespace norvane::tessel::test {

// The login page's script: the page's code lives in its elements, so it does nothing on load and
// unload and keeps the base native-call handling.
class LoginScript : public Script {
protected:
    void OnLoad() override;
    void OnUnload() override;
};

}  // namespace norvane::tessel::test
