/*
 * Forwards file loads and saves by resource path to the shared resource loader, which is looked up
 * again on each call.
 */
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

namespace norvane::tessel {

namespace {

// Throws instead of returning null, so callers dereference the result unchecked. The returned
// shared_ptr keeps the loader alive until the forwarded call has finished.
std::shared_ptr<ResourceLoader> Loader()
{
    std::shared_ptr<ResourceLoader> loader = ResourceLoader::GetInstance();
    if (loader == nullptr) {
        throw Exception(L"StatusError: The library is not started: there is no resource loader.");
    }
    return loader;
}

}  // namespace

std::string Utility::LoadBinaryFile(const std::wstring& path)
{
    return Loader()->LoadBinary(path);
}

void Utility::SaveBinaryFile(const std::wstring& path, const std::string& bytes, bool append)
{
    Loader()->SaveBinary(path, bytes, append);
}

std::wstring Utility::LoadTextFile(const std::wstring& path)
{
    return Loader()->LoadText(path);
}

void Utility::SaveTextFile(const std::wstring& path, const std::wstring& text, bool append)
{
    Loader()->SaveText(path, text, append);
}

}  // namespace norvane::tessel
