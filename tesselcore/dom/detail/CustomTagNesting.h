#pragma once

#include <string>

namespace norvane::tessel::dom::detail {

// Counts, per thread, the custom elements being made inside one another: a custom element's template
// is parsed while its factory makes it, so a template that holds its own tag would recurse without end.
// Several window threads parse at once, each with a count of its own.
class CustomTagNesting {
public:
    static constexpr int kMaximumDepth = 32;

    // Enters one level for the tag; throws an Exception with the bare message
    // "custom tag '<tag>' nested too deeply" when kMaximumDepth levels are entered already.
    explicit CustomTagNesting(const std::wstring& tag);
    ~CustomTagNesting();
    CustomTagNesting(const CustomTagNesting&) = delete;
    CustomTagNesting& operator=(const CustomTagNesting&) = delete;
};

}  // namespace norvane::tessel::dom::detail
