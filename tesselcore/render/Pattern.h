#pragma once

#include "tesselcore/runtime/Object.h"

namespace norvane::tessel {

// A pattern brush of the drawing interface; no context makes one.
class Pattern : public Object {};

}  // namespace norvane::tessel
