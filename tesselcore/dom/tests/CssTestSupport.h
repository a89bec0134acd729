/*
 * Lets gtest print stored CSS values and gives the tests short ways to build the Variants they
 * expect: keywords, pixel lengths, colours and the two special values auto and inherit.
 */
#pragma once

#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Variant.h"

#include <map>
#include <ostream>
#include <string>

namespace norvane::tessel {

// Shows stored values as "type:text" in failure messages.
inline void PrintTo(const Variant& value, std::ostream* out)
{
    *out << value.GetType() << ':' << Utility::ConvertString(value.ToString());
}

}  // namespace norvane::tessel

namespace norvane::tessel::test {

using Stored = std::map<cssom::CssPropertyName, Variant>;

// The number is only meaningful together with its property.
inline Variant Keyword(std::int32_t value)
{
    return Variant(cssom::CssPropertyEnum(value));
}

inline Variant Px(float value)
{
    return Variant(cssom::Length(value, cssom::Unit::Pixels));
}

inline Variant Auto()
{
    return Variant(Variant::AutoValue);
}

inline Variant Inherit()
{
    return Variant(Variant::InheritValue);
}

inline Variant Rgba(float r, float g, float b, float a)
{
    return Variant(Color(r, g, b, a));
}

}  // namespace norvane::tessel::test

namespace norvane::tessel::cssom {

// gtest finds PrintTo through the namespace of the argument's type, so this one has to stand in
// cssom.
inline void PrintTo(CssPropertyName name, std::ostream* out)
{
    *out << static_cast<std::int32_t>(name);
}

}  // namespace norvane::tessel::cssom
