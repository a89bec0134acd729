/*
 * Builds a popup element from a style sheet and an HTML template and follows its stays on the
 * page. The first connection fills the shadow root; later ones find it initialized and only reset
 * the input and the session flag. Disconnection lowers the flag before the flush, so a failed
 * flush cannot leave it at true.
 */
#include "varselex/bars/QuickMacro.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bars/FormControls.h"

#include <exception>
#include <string>

namespace norvane::tessel::test {

namespace {

constexpr const wchar_t* kOpenItem = L"macro-is-open";

}  // namespace

QuickMacro::QuickMacro(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false)
{
}

QuickMacro::~QuickMacro() = default;

ObjectLocalPtr<dom::HtmlCustomElement> QuickMacro::CreateInstance(const std::wstring& tag)
{
    const std::wstring style = FormControls::StyleText(L"/client/custom-element/quick-macro.css");
    return ObjectLocalPtr<QuickMacro>(new QuickMacro(tag, style, Utility::LoadTextFile(L"/client/custom-element/quick-macro.html")));
}

ObjectLocalPtr<dom::Element> QuickMacro::CloneElement() const
{
    // The texts come from this element, so no file is read again; historyItem_ is not handed over.
    return ObjectLocalPtr<QuickMacro>(new QuickMacro(GetNodeName(), GetStyleString(), GetTemplateString()));
}

void QuickMacro::OnConnected()
{
    if (!IsInitialized()) {
        InitControl();
    }
    GetShadowRoot().Find(L".quick-macro-frame-content-input").Val(std::wstring()).Focus();
    dataservice::GetDataService()->SetSessionStorageItem(kOpenItem, L"true");
}

void QuickMacro::InitControl()
{
    // The template must be in the shadow root first, or the two lookups below would find nothing.
    GetShadowRoot().Append(GetTemplate());
    GetShadowRoot().Find(L".quick-macro-frame-content-input-clear").Hide();
    historyItem_ = GetShadowRoot().Find(L".quick-macro-frame-content-history-item").Detach();
}

void QuickMacro::OnDisconnected()
{
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    service->SetSessionStorageItem(kOpenItem, L"false");
    // A disconnection must not fail: a local storage that cannot be decrypted stays as it was.
    try {
        // The guard is named so that it lives until the flush has returned; an unnamed one would
        // be destroyed before it.
        const FileEncrypter guard("local-storage");
        service->FlushLocalStorage();
    } catch (const std::exception& error) {
        TESSEL_LOG(Error) << L"local storage not flushed: " << Utility::ConvertString(std::string(error.what()));
    }
}

}  // namespace norvane::tessel::test
