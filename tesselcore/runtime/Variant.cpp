/*
 * Keeps one value of varying type as a tag, type_, and its raw bytes, payload_, and converts when
 * it is read. Setters write tag and bytes together, through Store for fixed-size values and
 * directly for text and data; getters choose by the tag and read back through Load or GetCString.
 * The two members must change together, because a getter relies on the tag to interpret the bytes.
 * Null, Auto and Inherit carry no bytes, and a getter that has no conversion for the stored type
 * returns a default value instead of failing.
 */
#include "tesselcore/runtime/Variant.h"

#include "tesselcore/runtime/detail/NumberText.h"

#include <cstring>
#include <cwchar>
#include <utility>

namespace norvane::tessel {

// Both structs are stored as raw bytes, so a change in their size stops the build here.
static_assert(sizeof(Color) == 16 && sizeof(cssom::Length) == 8, "stored byte layouts");

// Copies the object's bytes as they are, so Value must be trivially copyable.
template <typename Value>
void Variant::Store(Type type, const Value& value)
{
    type_ = type;
    payload_.resize(sizeof(Value));
    std::memcpy(payload_.data(), &value, sizeof(Value));
}

template <typename Value>
Value Variant::Load() const
{
    Value value{};
    // When the size does not match, the value-initialised result is returned and no byte beyond
    // the payload is read. memcpy also works whatever the alignment of the payload.
    if (payload_.size() == sizeof(Value)) {
        std::memcpy(&value, payload_.data(), sizeof(Value));
    }
    return value;
}

Variant::Variant(ValueType value)
{
    if (value == AutoValue) {
        SetAuto();
    } else if (value == InheritValue) {
        SetInherit();
    }
}

Variant::Variant(Variant&& other) noexcept
    : type_(std::exchange(other.type_, Null))
    , payload_(std::move(other.payload_))
{
    // A moved-from string has unspecified contents; clearing it leaves other a proper Null.
    other.payload_.clear();
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        type_ = other.type_;
        payload_ = other.payload_;
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    // Without this test a self-move would clear its own payload while keeping the tag.
    if (this != &other) {
        type_ = std::exchange(other.type_, Null);
        payload_ = std::move(other.payload_);
        other.payload_.clear();
    }
    return *this;
}

void Variant::Set()
{
    if (type_ != Null) {
        type_ = Null;
        payload_.clear();
    }
}

void Variant::SetAuto()
{
    if (type_ != Auto) {
        type_ = Auto;
        payload_.clear();
    }
}

void Variant::SetInherit()
{
    if (type_ != Inherit) {
        type_ = Inherit;
        payload_.clear();
    }
}

void Variant::Set(bool value)
{
    Store(Bool, value);
}

void Variant::Set(int value)
{
    // Stored with a fixed width because the getters load exactly std::int32_t; another size would
    // make Load return 0.
    Store(Int, static_cast<std::int32_t>(value));
}

void Variant::Set(long long value)
{
    Store(LongLong, static_cast<std::int64_t>(value));
}

void Variant::Set(float value)
{
    Store(Float, value);
}

void Variant::Set(double value)
{
    Store(Double, value);
}

void Variant::Set(cssom::CssPropertyEnum value)
{
    Store(CssEnum, value.value);
}

void Variant::Set(const Color& value)
{
    Store(ColorValue, value);
}

void Variant::Set(const cssom::Length& value)
{
    Store(CssLength, value);
}

void Variant::Set(const std::wstring& value)
{
    // Going through c_str ends the stored text at its first zero unit.
    Set(value.c_str());
}

void Variant::Set(const wchar_t* value)
{
    // The count includes the terminator, so L"ab" takes 3 units. A null pointer is stored as an
    // empty String of one zero unit, not as Null.
    const std::size_t units = value != nullptr ? std::wcslen(value) + 1 : 1;
    type_ = String;
    payload_.assign(units * sizeof(wchar_t), '\0');
    if (value != nullptr) {
        std::memcpy(payload_.data(), value, units * sizeof(wchar_t));
    }
}

void Variant::Set(const std::string& bytes)
{
    type_ = Data;
    payload_ = bytes;
}

double Variant::NumberAsDouble() const
{
    switch (type_) {
    case Bool:
        return Load<bool>() ? 1 : 0;
    case Int:
    case CssEnum:
        return Load<std::int32_t>();
    case LongLong:
        // A double holds integers exactly only up to 2^53, which is why the integer, bool and
        // float getters load a LongLong themselves.
        return static_cast<double>(Load<std::int64_t>());
    case Float:
        return Load<float>();
    case Double:
        return Load<double>();
    default:
        return 0;
    }
}

bool Variant::GetBool() const
{
    switch (type_) {
    case Bool:
        return Load<bool>();
    case LongLong:
        return Load<std::int64_t>() != 0;
    case Int:
    case Float:
    case Double:
    case CssEnum:
        // A NaN is not equal to 0, so it reads true.
        return NumberAsDouble() != 0;
    case String:
        // Any text reads true, even an empty one or "0".
        return true;
    default:
        return false;
    }
}

int Variant::GetInt() const
{
    switch (type_) {
    case LongLong:
        // Keeps the low 32 bits, so 4294967297 reads as 1.
        return static_cast<std::int32_t>(Load<std::int64_t>());
    case Float:
    case Double:
        // A plain cast of a floating value that does not fit the integer type would be undefined
        // behaviour.
        return detail::TruncateSaturating<int>(NumberAsDouble());
    case Bool:
    case Int:
    case CssEnum:
        return static_cast<int>(NumberAsDouble());
    case String:
        return detail::ReadInt(GetCString(), 10);
    default:
        return 0;
    }
}

long long Variant::GetLongLong() const
{
    switch (type_) {
    case LongLong:
        return Load<std::int64_t>();
    case Float:
    case Double:
        return detail::TruncateSaturating<long long>(NumberAsDouble());
    case Bool:
    case Int:
    case CssEnum:
        return static_cast<long long>(NumberAsDouble());
    case String:
        // Reads the leading number and ignores the rest: "12px" gives 12, and text without a
        // number gives 0.
        return std::wcstoll(GetCString(), nullptr, 10);
    default:
        return 0;
    }
}

float Variant::GetFloat() const
{
    if (type_ == String) {
        return std::wcstof(GetCString(), nullptr);
    }
    if (type_ == LongLong) {
        // Converted in one step; going through double could round twice.
        return static_cast<float>(Load<std::int64_t>());
    }
    return static_cast<float>(NumberAsDouble());
}

double Variant::GetDouble() const
{
    if (type_ == String) {
        return std::wcstod(GetCString(), nullptr);
    }
    return NumberAsDouble();
}

cssom::CssPropertyEnum Variant::GetCssEnum() const
{
    // Bool and String are kept from GetInt, so neither true nor a text of digits turns into an
    // enum value.
    return type_ == Bool ? cssom::CssPropertyEnum() : cssom::CssPropertyEnum(type_ == String ? 0 : GetInt());
}

Color Variant::GetColor() const
{
    return type_ == ColorValue ? Load<Color>() : Color();
}

cssom::Length Variant::GetCssLength() const
{
    return type_ == CssLength ? Load<cssom::Length>() : cssom::Length();
}

std::wstring Variant::GetString() const
{
    const wchar_t* text = GetCString();
    return text != nullptr ? std::wstring(text) : std::wstring();
}

// The pointer leads into payload_, so it holds only until this variant is next changed or
// destroyed.
const wchar_t* Variant::GetCString() const
{
    // Set(const wchar_t*) always stores whole units and a terminating zero unit.
    return type_ == String ? reinterpret_cast<const wchar_t*>(payload_.data()) : nullptr;
}

std::string Variant::GetData() const
{
    return type_ == Data ? std::string(payload_.c_str()) : std::string();
}

std::wstring Variant::ToString() const
{
    switch (type_) {
    case Null:
        return L"null";
    case Bool:
    case Int:
    case CssEnum:
    case LongLong:
        // A Bool prints as 1 or 0.
        return std::to_wstring(GetLongLong());
    case Float:
    case Double:
        return detail::PrintFixed(NumberAsDouble(), 6);
    case ColorValue: {
        const Color color = GetColor();
        return detail::PrintFixed(color.r, 6) + L"," + detail::PrintFixed(color.g, 6) + L"," +
               detail::PrintFixed(color.b, 6) + L"," + detail::PrintFixed(color.a, 6);
    }
    case CssLength: {
        const cssom::Length length = GetCssLength();
        return detail::PrintFixed(length.value, 6) + L"," + std::to_wstring(static_cast<std::int32_t>(length.unit));
    }
    case String:
        return GetString();
    case Data:
        return L"data";
    default:
        // Auto and Inherit have no case above and give an empty text, unlike Null.
        return std::wstring();
    }
}

}  // namespace norvane::tessel
