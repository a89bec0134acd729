// An arbitrary modules.lua in the sandbox, with small limits so that every input ends quickly, and
// the same bytes as a module_auth text.

#include <modvane/LuaModuleCtrl.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const modvane::detail::LuaSandbox sandbox(modvane::detail::SandboxLimits{4u << 20, 100'000});
    sandbox.callForNames(text, "=modules.lua", "getModules");
    modvane::LuaModuleCtrl control;
    control.init(text);
    control.checkModule({"mdl_auth", "mdl_auth_login_lanchuan_client"});
    return 0;
}
