#pragma once

#include <string>

namespace norvane::tessel::dataservice::detail {

// Replaces the file of a resource path by `bytes` so that a crash leaves either the old file or the
// new one whole: writes a temporary file beside it, syncs it and renames it over the file. Throws the
// framework's IOError naming the resource path; the temporary does not outlive a failure.
void ReplaceResourceFile(const std::wstring& path, const std::string& bytes);

// Removes the temporary that an unfinished replacement of the resource path's file left beside it.
void RemoveStaleReplacement(const std::wstring& path);

}  // namespace norvane::tessel::dataservice::detail
