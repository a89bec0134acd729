#pragma once

#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <cstdint>
#include <set>
#include <string>

namespace norvane::tessel::test {

// The on-screen keyboard "key-board" for typing passwords with the mouse. Its digit keys (with the
// symbol keys of their columns) and its letter keys take a new order at every connection. A key edits
// the inputs that the attribute "selector" names in the keyboard's document or, when that finds none
// (the input lies in a closed shadow root), reports itself to the page as "/keyboard-press".
class KeyBoard : public dom::HtmlCustomElement {
public:
    // The element of the tag, with the style and template read once per process.
    static ObjectLocalPtr<dom::HtmlCustomElement> CreateInstance(const std::wstring& tag);

    KeyBoard(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);

    ObjectLocalPtr<dom::Element> CloneElement() const override;
    // 0 none, 1 shift, 2 caps lock, 3 both.
    std::int32_t GetKeyState() const { return keyState_; }

protected:
    void OnConnected() override;
    void OnAttributeChanged(const std::set<std::wstring>& names) override;

private:
    void OnKey(Query key);
    void OnClose();
    // Shows the letters' case and the symbols' level of a key state.
    void ApplyKeyState(std::int32_t state);
    // The "/keyboard-press" parameter of a key without a target.
    std::wstring PressParam(const std::wstring& value) const;

    std::int32_t keyState_ = 0;
};

}  // namespace norvane::tessel::test
