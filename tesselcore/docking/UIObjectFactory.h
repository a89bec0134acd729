#pragma once

#include "tesselcore/runtime/ObjectFactory.h"

#include <string>

// The framework's own object factory: it makes the docking layout's change element for its exact tag
// "multiwnd-extend-resize-custom" and nothing else, so a host that uses the docking layout registers
// it beside its own factory.
class UIObjectFactory : public norvane::tessel::ObjectFactory {
public:
    UIObjectFactory() = default;
    UIObjectFactory(const UIObjectFactory&) = default;
    UIObjectFactory(UIObjectFactory&&) = default;
    UIObjectFactory& operator=(const UIObjectFactory&) = default;
    UIObjectFactory& operator=(UIObjectFactory&&) = default;
    ~UIObjectFactory() override;

    norvane::tessel::ObjectLocalPtr<norvane::tessel::dom::HtmlCustomElement> CreateCustomElement(
        const std::wstring& tag) override;
    norvane::tessel::ObjectLocalPtr<norvane::tessel::Script> CreateScript(const std::wstring& src) override;
};
