#pragma once

#include "tesselcore/dom/Event.h"

#include <memory>
#include <string>

namespace norvane::tessel::dom {

// A key press or release with its modifiers.
class KeyboardEvent : public UiEvent {
public:
    KeyboardEvent(EventType type, bool bubbles, bool cancelable);
    ~KeyboardEvent() override;

    bool GetAltKey() const;
    std::wstring GetCode() const;
    bool GetCtrlKey() const;
    // The left Control key, which editing fields take as their shortcut key (the right one is not).
    bool GetLeftCtrlKey() const;
    bool GetIsComposing() const;
    std::wstring GetKey() const;
    bool GetMetaKey() const;
    bool GetRepeat() const;
    bool GetShiftKey() const;
    // True when any of alt, shift, ctrl or meta is down.
    bool GetModifierState() const;

    void SetAltKey(bool down);
    void SetCode(std::wstring code);
    void SetCtrlKey(bool down);
    void SetLeftCtrlKey(bool down);
    void SetIsComposing(bool composing);
    void SetKey(std::wstring key);
    void SetMetaKey(bool down);
    void SetRepeat(bool repeat);
    void SetShiftKey(bool down);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
