#pragma once

#include "tesselcore/runtime/LogRecord.h"

#include <string>

// Starts an error log statement under the name of the renderer operation whose work failed, also from
// the helpers that do that work for it: the log names the operation, not the helper.
#define TESSEL_RENDERER_ERROR(function)                                                                        \
    ::norvane::tessel::LogRecord(::norvane::tessel::Logger::Severity::Error, std::wstring()).Prefix(function, __LINE__)

namespace norvane::tessel::detail {

inline constexpr const char* kDrawFunction = "norvane::tessel::Renderer::Draw";
inline constexpr const char* kComputeNodeStyleFunction = "norvane::tessel::Renderer::ComputeNodeStyle";

}  // namespace norvane::tessel::detail
