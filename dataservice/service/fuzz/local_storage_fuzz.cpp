// An arbitrary local-storage file through its reader: what it reads is a prefix of the bytes that reads
// again to the same items, and the items written read back to themselves from bytes read whole.

#include "dataservice/service/LocalStorageFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace norvane::tessel::dataservice;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    StorageMap items;
    const std::size_t read = DecodeLocalStorage(bytes, items);
    StorageMap prefix;
    if (read > size || DecodeLocalStorage(bytes.substr(0, read), prefix) != read || prefix != items) {
        std::fprintf(stderr, "the bytes read whole read otherwise\n");
        std::abort();
    }
    const std::string written = EncodeLocalStorage(items);
    StorageMap again;
    if (DecodeLocalStorage(written, again) != written.size() || again != items) {
        std::fprintf(stderr, "written items that read back otherwise\n");
        std::abort();
    }
    return 0;
}
