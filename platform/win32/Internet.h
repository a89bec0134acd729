#pragma once

namespace win32 {

// Whether the machine is online: true when an interface other than loopback is up, running and has an
// address. The environment variable VARSELEX_INTERNET, "1" or "0", forces the answer, for tests and for
// machines whose only peers are local; any other value of it is ignored.
bool HasInternetConnection();

}  // namespace win32
