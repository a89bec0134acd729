#pragma once

namespace norvane::tessel::test {

// DataService::FlushLocalStorage while the local storage lies in clear; a failure of the guard is logged.
void FlushLocalStorageInClear();

}  // namespace norvane::tessel::test
