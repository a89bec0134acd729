/*
 * Writes out the data service's local storage while a FileEncrypter guard is alive, and turns a
 * standard exception into an error line so that callers carry on.
 */
#include "varselex/login/LocalStorageFlush.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/LogRecord.h"

#include <exception>
#include <string>

namespace norvane::tessel::test {

void FlushLocalStorageInClear()
{
    try {
        const FileEncrypter guard("local-storage");
        dataservice::GetDataService()->FlushLocalStorage();
    } catch (const std::exception& failure) {
        TESSEL_LOG(Error) << L"local-storage: " << std::string(failure.what());
    }
}

}  // namespace norvane::tessel::test
