#pragma once

#include <string>

namespace win32 {

// A loaded string-table module: a folder holding one UTF-8 file per string, named by the string's
// decimal id (0 to 65535); each file's bytes are the string, line ends included.
class StringModule;

// The handle by which the string functions name a loaded module; null names none.
using HMODULE = StringModule*;

// Loads the module name from folder, replacing the strings of a module of that name loaded
// before (its handle stays the same). Null when folder is not a readable folder; a module
// already loaded then keeps its strings.
HMODULE LoadStringModule(const std::wstring& name, const std::string& folder);

// The loaded module of that name (compared exactly), or null: nothing is loaded here.
HMODULE GetModuleHandleW(const wchar_t* name);

// Copies string id of the module into buffer, cut to bufferMax - 1 characters and ended by a
// zero, and gives the number of characters copied. 0, and an empty buffer when there is room
// for one, for a module that is not loaded, an id it does not hold, or a bufferMax below 1.
int LoadStringW(HMODULE module, unsigned int id, wchar_t* buffer, int bufferMax);

}  // namespace win32
