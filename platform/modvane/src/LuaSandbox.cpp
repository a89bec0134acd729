#include "modvane/detail/LuaSandbox.h"

#include <lua.hpp>

#include <cstdlib>
#include <memory>

namespace modvane::detail {

namespace {

// Instructions between two count events of the hook.
constexpr int hookPeriod = 1000;
// C functions such as string.rep or table.concat do their work without running instructions, so
// the bytes they allocate are charged instead: a loop of large repeats freed again at once stays
// within the memory limit and would otherwise run for hours.
constexpr std::size_t bytesPerInstruction = 8;

struct Budget {
    std::size_t used = 0;
    std::size_t memoryLimit = 0;
    std::uint64_t executed = 0;
    std::uint64_t instructionLimit = 0;
    bool memoryRefused = false;
};

Budget& budgetOf(lua_State* state) {
    void* budget = nullptr;
    lua_getallocf(state, &budget);
    return *static_cast<Budget*>(budget);
}

void* allocate(void* userData, void* block, std::size_t oldSize, std::size_t newSize) {
    Budget& budget = *static_cast<Budget*>(userData);
    // Without a block, oldSize tells the kind of object, not a size.
    const std::size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        budget.used -= held;
        return nullptr;
    }
    if (newSize > held && newSize - held > budget.memoryLimit - budget.used) {
        budget.memoryRefused = true;
        return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (!moved) {
        // Lua relies on shrinking never failing.
        return newSize <= held ? block : nullptr;
    }
    budget.used = budget.used - held + newSize;
    if (newSize > held) {
        budget.executed += (newSize - held) / bytesPerInstruction;
    }
    return moved;
}

// Counts instructions and function calls (C functions that loop over metamethods run no
// instructions of their own), and ends the script once they and the charged allocations pass the limit.
void countHook(lua_State* state, lua_Debug* event) {
    Budget& budget = budgetOf(state);
    budget.executed += event->event == LUA_HOOKCOUNT ? hookPeriod : 1;
    if (budget.executed > budget.instructionLimit) {
        // From now on every instruction fails, so that no pcall of the script can catch its way on.
        lua_sethook(state, countHook, LUA_MASKCOUNT | LUA_MASKCALL, 1);
        luaL_error(state, "instruction limit of %I exceeded", static_cast<lua_Integer>(budget.instructionLimit));
    }
}

// string.rep of an empty text loops as many times as asked without allocating anything.
int safeRep(lua_State* state) {
    std::size_t length = 0;
    std::size_t separator = 0;
    luaL_checklstring(state, 1, &length);
    luaL_checkinteger(state, 2);
    luaL_optlstring(state, 3, "", &separator);
    if (length + separator == 0) {
        lua_pushliteral(state, "");
        return 1;
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

// Lua runs finalizers with hooks off, so a finalizer could loop without end: a metatable that has a
// __gc field when it is set (the only moment that marks an object for finalization) is refused.
int safeSetMetatable(lua_State* state) {
    if (lua_type(state, 2) == LUA_TTABLE) {
        lua_pushliteral(state, "__gc");
        if (lua_rawget(state, 2) != LUA_TNIL) {
            return luaL_error(state, "finalizers (__gc) are not allowed");
        }
        lua_pop(state, 1);
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

// Replaces the function name of the table on top by fn, which gets the original as its upvalue.
void wrapFunction(lua_State* state, const char* name, lua_CFunction fn) {
    lua_getfield(state, -1, name);
    lua_pushcclosure(state, fn, 1);
    lua_setfield(state, -2, name);
}

void openLibraries(lua_State* state) {
    const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base},
                                  {LUA_STRLIBNAME, luaopen_string},
                                  {LUA_TABLIBNAME, luaopen_table},
                                  {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const luaL_Reg& library : libraries) {
        luaL_requiref(state, library.name, library.func, 1);
        lua_pop(state, 1);
    }
    for (const char* name : {"dofile", "loadfile", "load", "require"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
    // Patterns backtrack without end on texts the memory limit still allows.
    lua_getglobal(state, LUA_STRLIBNAME);
    for (const char* name : {"find", "match", "gmatch", "gsub", "dump"}) {
        lua_pushnil(state);
        lua_setfield(state, -2, name);
    }
    wrapFunction(state, "rep", safeRep);
    lua_pop(state, 1);
    lua_pushglobaltable(state);
    wrapFunction(state, "setmetatable", safeSetMetatable);
    lua_pop(state, 1);
}

struct Job {
    std::string_view source;
    const std::string* chunkName;
    const std::string* functionName;
};

// Everything that may raise a Lua error runs here, under lua_pcall; it holds no C++ object with a
// destructor, since an error leaves it by a long jump.
int runProtected(lua_State* state) {
    const Job& job = *static_cast<const Job*>(lua_touserdata(state, 1));
    openLibraries(state);
    if (luaL_loadbufferx(state, job.source.data(), job.source.size(), job.chunkName->c_str(), "t") != LUA_OK) {
        return lua_error(state);
    }
    lua_call(state, 0, 0);
    lua_pushglobaltable(state);
    lua_pushlstring(state, job.functionName->data(), job.functionName->size());
    if (lua_rawget(state, -2) != LUA_TFUNCTION) {
        return luaL_error(state, "%s is not a function", job.functionName->c_str());
    }
    lua_call(state, 0, 1);
    if (lua_type(state, -1) != LUA_TTABLE) {
        return luaL_error(state, "%s returned a %s value, not a table", job.functionName->c_str(),
                          luaL_typename(state, -1));
    }
    return 1;
}

std::string stringAt(lua_State* state, int index) {
    std::size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return std::string(text, length);
}

// Reads the table on top with raw calls only, which neither run script code nor allocate.
void collectNames(lua_State* state, std::vector<std::string>& names) {
    lua_pushnil(state);
    while (lua_next(state, -2) != 0) {
        const int key = lua_type(state, -2);
        const int value = lua_type(state, -1);
        if (key == LUA_TNUMBER && lua_isinteger(state, -2) && value == LUA_TSTRING) {
            names.push_back(stringAt(state, -1));
        } else if (key == LUA_TSTRING && value == LUA_TBOOLEAN && lua_toboolean(state, -1)) {
            names.push_back(stringAt(state, -2));
        }
        lua_pop(state, 1);
    }
}

struct StateClose {
    void operator()(lua_State* state) const { lua_close(state); }
};

}  // namespace

LuaSandbox::LuaSandbox(SandboxLimits limits) : m_limits(limits) {}

SandboxResult LuaSandbox::callForNames(std::string_view source, const std::string& chunkName,
                                       const std::string& functionName) const {
    SandboxResult result;
    Budget budget;
    budget.memoryLimit = m_limits.memoryBytes;
    budget.instructionLimit = m_limits.instructions;
    const std::string memoryError = "memory limit of " + std::to_string(m_limits.memoryBytes) + " bytes exceeded";
    const std::unique_ptr<lua_State, StateClose> state(lua_newstate(allocate, &budget));
    if (!state) {
        result.error = memoryError;
        return result;
    }
    lua_sethook(state.get(), countHook, LUA_MASKCOUNT | LUA_MASKCALL, hookPeriod);
    Job job{source, &chunkName, &functionName};
    lua_pushcfunction(state.get(), runProtected);
    lua_pushlightuserdata(state.get(), &job);
    const int status = lua_pcall(state.get(), 1, 1, 0);
    if (status == LUA_OK) {
        if (!lua_checkstack(state.get(), 2)) {
            result.error = memoryError;
            return result;
        }
        collectNames(state.get(), result.names);
        result.ok = true;
    } else if (status == LUA_ERRMEM && budget.memoryRefused) {
        result.error = memoryError;
    } else if (lua_type(state.get(), -1) == LUA_TSTRING) {
        result.error = stringAt(state.get(), -1);
    } else {
        result.error = std::string("error object is a ") + luaL_typename(state.get(), -1) + " value";
    }
    return result;
}

}  // namespace modvane::detail
