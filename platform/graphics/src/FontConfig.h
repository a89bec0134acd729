#pragma once

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

#include "norvane/graphics/FontCollection.h"

namespace norvane::graphics {

// File name of the program's font configuration, which maps the families that pages name to installed fonts.
inline constexpr const char* kFontConfigurationName = "tessel-fonts.conf";

// The installed fonts under the system configuration and the program's own, made once for the process
// and shared: fontconfig keeps part of every configuration it builds for the life of the process. A new
// reference; null when fontconfig cannot be set up.
FcConfig* SystemFontConfig();

// The same plus the given files, each also reachable under the family it is registered with.
FcConfig* CreateFontConfig(const std::vector<FontFile>& files);

// Where the program's font configuration was found; empty when it was not.
const std::string& ProgramFontConfigurationPath();

}  // namespace norvane::graphics
