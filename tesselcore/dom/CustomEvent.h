#pragma once

#include "tesselcore/dom/Event.h"

#include <memory>
#include <string>

namespace norvane::tessel::dom {

// An event a custom element sends: a uri with a parameter, or a name with bytes.
class CustomEvent : public UiEvent {
public:
    CustomEvent(EventType type, bool bubbles, bool cancelable);
    ~CustomEvent() override;

    std::wstring GetUri() const;
    std::wstring GetParam() const;
    std::wstring GetString() const;
    std::string GetData() const;

    void SetUri(std::wstring uri);
    void SetParam(std::wstring param);
    void SetString(std::wstring text);
    void SetData(std::string data);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::dom
