#pragma once

#include <filesystem>
#include <functional>

namespace norvane::tools {

// Runs a tool's work on the program's own pages as the program would: root is a program folder's
// "Resources", and that folder becomes the resource loader's base folder, the home folder of the files
// kept encrypted at rest and the current directory; the program's start-up steps that need no dialog
// run before the work (its object factory as the only one) and its shut-down after. The work's exit
// code; 1, with the reason on standard error after the tool's name, when root is no "Resources"
// folder or the work throws.
int RunProgramPageTool(const char* tool, const std::filesystem::path& root, const std::function<int()>& work);

}  // namespace norvane::tools
