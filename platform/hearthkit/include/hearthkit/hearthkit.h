#pragma once

#include <cstddef>
#include <filesystem>

// Fills buffer with the folder that holds the installation's Resources folder, NUL-terminated and
// without a trailing '/', and answers buffer. A folder that does not fit in size bytes, or no buffer,
// answers null and leaves the buffer empty: never a cut path.
extern "C" char* get_home_path(char* buffer, std::size_t size);

namespace hearthkit {

// The folder get_home_path answers from now on ('\' is read as '/', a trailing '/' is dropped). An
// empty path goes back to the default, the folder of the running program.
void SetHomePath(const std::filesystem::path& folder);

}  // namespace hearthkit
