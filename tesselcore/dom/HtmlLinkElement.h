#pragma once

#include "tesselcore/dom/HtmlElement.h"

#include <memory>

namespace norvane::tessel::cssom {
class CssStyleSheet;
}

namespace norvane::tessel::dom {

// The "link" element: names a style sheet by "rel" and "href", can be disabled, and keeps the sheet the
// style pass loaded for it.
class HtmlLinkElement : public HtmlElement {
public:
    HtmlLinkElement();
    ~HtmlLinkElement() override;

    std::wstring GetNodeName() const override;
    ObjectLocalPtr<Element> CloneElement() const override;

    // A change marks the link and its document for gathering the style sheets again; the same value
    // again does nothing. A disabled link's sheet is not loaded.
    void SetDisabled(bool disabled);
    bool GetDisabled() const;

    // The sheet last loaded for the link; empty until the style pass loads one.
    ObjectLocalPtr<cssom::CssStyleSheet> GetStyleSheet() const;
    void SetStyleSheet(ObjectLocalPtr<cssom::CssStyleSheet> sheet);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
