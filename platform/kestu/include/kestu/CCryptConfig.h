#pragma once
// The reader of the vendor's enciphered configuration files. Nothing the login SDK reads from
// them is ever used, so this stand-in holds no key and reads them as plain ini files.

#include "kestu/Configuration.h"

#include <string>

namespace kestu {

class CCryptConfig {
public:
    // Fills config from the file at path when it exists; false (and config empty) otherwise.
    static bool load(Configuration& config, const std::string& path);
};

}  // namespace kestu
