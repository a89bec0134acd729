/*
 * Counts nesting levels per thread through scope: building a guard enters a level and destroying
 * it leaves one.
 */
#include "tesselcore/dom/detail/CustomTagNesting.h"

#include "tesselcore/runtime/Exception.h"

namespace norvane::tessel::dom::detail {

namespace {

thread_local int depth = 0;

}  // namespace

CustomTagNesting::CustomTagNesting(const std::wstring& tag)
{
    // Checked before counting: a constructor that throws gets no destructor call, so a level added
    // first would never be taken back.
    if (depth >= kMaximumDepth) {
        throw Exception(L"custom tag '" + tag + L"' nested too deeply");
    }
    ++depth;
}

CustomTagNesting::~CustomTagNesting()
{
    --depth;
}

}  // namespace norvane::tessel::dom::detail
