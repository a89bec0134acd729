#pragma once
// Runs a Lua 5.4 text chunk in a state of its own and calls one of its global functions for a list
// of names. The state has the base library without dofile, loadfile, load and require, and the
// string (without its pattern functions and dump), table, math and utf8 libraries; a count of the
// instructions and calls run and a count of the bytes allocated stop a script that goes on too
// long or grows too big. Precompiled chunks and finalizers (__gc) are refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace modvane::detail {

struct SandboxLimits {
    std::size_t memoryBytes = 16u << 20;
    std::uint64_t instructions = 10'000'000;
};

struct SandboxResult {
    bool ok = false;
    // The function's names: the string values of integer keys and the string keys whose value is
    // true, in the table's own order.
    std::vector<std::string> names;
    // Why it failed.
    std::string error;
};

class LuaSandbox {
public:
    explicit LuaSandbox(SandboxLimits limits = {});

    SandboxResult callForNames(std::string_view source, const std::string& chunkName,
                               const std::string& functionName) const;

private:
    SandboxLimits m_limits;
};

}  // namespace modvane::detail
