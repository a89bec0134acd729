/*
 * Declares an event that holds its text behind an incomplete type, so its destructor is defined
 * where Impl is complete.
 */
#pragma once

#include "tesselcore/dom/Event.h"

#include <memory>
#include <string>

namespace norvane::tessel::dom {

// Text typed into the focused element.
class InputEvent : public UiEvent {
public:
    InputEvent(EventType type, bool bubbles, bool cancelable);
    ~InputEvent() override;

    std::wstring GetData() const;
    void SetData(std::wstring data);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
