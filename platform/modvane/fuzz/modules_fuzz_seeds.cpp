// Seeds of standins-modules: module files in both forms, scripts at the limits, and grant texts.

#include "SeedWriter.h"

int main(int argc, char** argv) {
    return kestu::fuzz::writeSeeds(argc, argv, {
        {"array.lua", "function getModules()\n  return {\"mdl_auth\", \"mdl_auth_client_login_security_code\"}\nend\n"},
        {"map.lua", "local on = {mdl_auth = true, mdl_auth_login_lanchuan_client = true}\n"
                    "function getModules() return on end\n"},
        {"loop.lua", "local m = {}\nfor i = 1, 10 do m[#m + 1] = string.format('mdl_%d', i) end\n"
                     "function getModules() return m end\n"},
        {"spin.lua", "local function spin() while true do end end\nfunction getModules() pcall(spin) return {} end\n"},
        {"grow.lua", "local s = string.rep('x', 1 << 20)\nfunction getModules() return {s .. s} end\n"},
        {"meta.lua", "function getModules() return setmetatable({}, {__index = function() return 'x' end}) end\n"},
        {"grant.txt", "mdl_auth,mdl_auth_login_lanchuan_client;mdl_x mdl_y"},
    });
}
