#pragma once

struct _XDisplay;

namespace win32::detail {

// The layer's own X connections, whose errors (a window that went away meanwhile, a focus given to a
// window not yet viewable, a size asked of a window that is gone) only make that request fail. X errors
// reach one process-wide handler; those of other connections go on to the handler installed before.
void AddQuietConnection(_XDisplay* display);
void RemoveQuietConnection(_XDisplay* display);

}  // namespace win32::detail
