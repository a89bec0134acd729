#pragma once

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Event.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <string>

// What the settings pages share: their local-storage access, the request that closes the settings
// dialog, and the hint a successful save shows.
namespace norvane::tessel::test::settings {

// Sent by the frame and by a page that saved, bubbling, to its host, which closes the dialog.
inline constexpr const wchar_t* kCloseDialog = L"/close-dialogExtend-general-setting";
inline constexpr const wchar_t* kHintTitle = L"提示";

std::wstring Stored(const std::wstring& key);
void Store(const std::wstring& key, const std::wstring& value);
// Writes the local storage to its file while the file lies in clear, encrypted again at once.
void Flush();
// The success hint of a save on the document, unless the user turned hints off ("false" exactly).
void ShowSavedHint(const ObjectLocalPtr<dom::Document>& document, const std::wstring& text);
// The parameter of a custom event; empty for any other event.
std::wstring ParamOf(const ObjectLocalPtr<dom::Event>& event);

}  // namespace norvane::tessel::test::settings
