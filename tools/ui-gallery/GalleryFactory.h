#pragma once

#include "tesselcore/runtime/ObjectFactory.h"

#include <string>
#include <vector>

namespace norvane::tools::gallery {

// Makes the page scripts of the gallery's pages by their src ("gallery/index", ...); the controls the
// scripts open come from the controls' own factories, so it makes no custom elements.
class GalleryFactory : public tessel::ObjectFactory {
public:
    tessel::ObjectLocalPtr<tessel::dom::HtmlCustomElement> CreateCustomElement(const std::wstring& tag) override;
    tessel::ObjectLocalPtr<tessel::Script> CreateScript(const std::wstring& src) override;

    // The srcs of the scripts it makes, in name order.
    static std::vector<std::wstring> GetScriptNames();
};

}  // namespace norvane::tools::gallery
