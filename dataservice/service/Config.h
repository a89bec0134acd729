#pragma once

#include "tesselcore/runtime/Json.h"

#include <memory>
#include <string>

// Reads the program's version number from its JSON configuration file for the login page.
class CConfig {
public:
    CConfig() = default;
    CConfig(const CConfig&) = default;
    CConfig(CConfig&&) = default;
    CConfig& operator=(const CConfig&) = default;
    CConfig& operator=(CConfig&&) = default;
    ~CConfig() = default;

    // The process-wide instance, made on first use.
    static CConfig& GetInstance();

    // Loads the JSON file of a resource path and sets version to "V" followed by "/version-number"
    // of the first element of the "/version" array (nothing after "V" when that element has none).
    // False, with an error line and version unchanged, when "/version" is not an array with an element.
    bool ReadInitFile(std::wstring path);

    std::wstring version;
    // The document the last ReadInitFile loaded.
    std::shared_ptr<norvane::tessel::Json> json;
};
