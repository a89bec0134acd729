#pragma once

#include <type_traits>

namespace norvane::tessel::comm::detail {

// A narrower record field keeps the low bits of the message's number; enumerations go through their
// underlying type.
template <class Target, class Source>
void Assign(Target& target, Source value)
{
    if constexpr (std::is_enum_v<Target>) {
        target = static_cast<Target>(static_cast<std::underlying_type_t<Target>>(value));
    } else {
        target = static_cast<Target>(value);
    }
}

}  // namespace norvane::tessel::comm::detail

// Assigns the message field to the record field of the same name.
#define COPY_FIELD(record, message, field) ::norvane::tessel::comm::detail::Assign((record).field, (message).field())
