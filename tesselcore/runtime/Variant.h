#pragma once

#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/runtime/Color.h"

#include <cstdint>
#include <string>

namespace norvane::tessel {

// The framework's tagged value: a type code and the value's raw bytes. Equality compares the bytes.
class Variant {
public:
    // The type codes.
    enum Type : std::int32_t {
        Null = 0,
        Auto = 1,
        Inherit = 2,
        Bool = 3,
        Int = 4,
        LongLong = 5,
        Float = 6,
        Double = 7,
        CssEnum = 8,
        ColorValue = 9,
        CssLength = 10,
        String = 11,
        Array = 12,
        Data = 13,
    };
    // The argument of the constructor that makes the CSS keywords auto and inherit.
    enum ValueType : std::int32_t { AutoValue = 0, InheritValue = 1 };

    Variant() = default;
    // AutoValue gives auto, InheritValue inherit, anything else null.
    explicit Variant(ValueType value);
    Variant(bool value) { Set(value); }
    Variant(int value) { Set(value); }
    Variant(long long value) { Set(value); }
    Variant(float value) { Set(value); }
    Variant(double value) { Set(value); }
    Variant(cssom::CssPropertyEnum value) { Set(value); }
    Variant(const Color& value) { Set(value); }
    Variant(const cssom::Length& value) { Set(value); }
    Variant(const std::wstring& value) { Set(value); }
    Variant(const wchar_t* value) { Set(value); }
    // Raw bytes, embedded zero bytes included.
    Variant(const std::string& bytes) { Set(bytes); }
    // A narrow text would otherwise silently become a bool.
    Variant(const char*) = delete;
    Variant(const Variant& other) = default;
    Variant(Variant&& other) noexcept;
    ~Variant() = default;

    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;

    void Set();
    void SetAuto();
    void SetInherit();
    void Set(bool value);
    void Set(int value);
    void Set(long long value);
    void Set(float value);
    void Set(double value);
    void Set(cssom::CssPropertyEnum value);
    void Set(const Color& value);
    void Set(const cssom::Length& value);
    void Set(const std::wstring& value);
    void Set(const wchar_t* value);
    void Set(const std::string& bytes);
    void Set(const char*) = delete;
    void Set(const Variant& other) { *this = other; }
    void Set(Variant&& other) { *this = std::move(other); }

    std::int32_t GetType() const { return type_; }
    // The value's bytes as stored (a wide string with its terminating zero unit).
    const std::string& GetPayload() const { return payload_; }

    bool IsNull() const { return type_ == Null; }
    bool IsAuto() const { return type_ == Auto; }
    bool IsInherit() const { return type_ == Inherit; }
    bool IsBool() const { return type_ == Bool; }
    bool IsInt() const { return type_ == Int; }
    bool IsLongLong() const { return type_ == LongLong; }
    bool IsFloat() const { return type_ == Float; }
    bool IsDouble() const { return type_ == Double; }
    bool IsCssEnum() const { return type_ == CssEnum; }
    bool IsColor() const { return type_ == ColorValue; }
    bool IsCssLength() const { return type_ == CssLength; }
    bool IsString() const { return type_ == String; }
    bool IsArray() const { return type_ == Array; }
    bool IsData() const { return type_ == Data; }
    // Int, long long, float, double and CSS keyword.
    bool IsNumber() const { return type_ >= Int && type_ <= CssEnum; }

    // No getter fails: a type it does not apply to gives a fixed default, a text that is no number 0.
    bool GetBool() const;
    int GetInt() const;
    long long GetLongLong() const;
    float GetFloat() const;
    double GetDouble() const;
    cssom::CssPropertyEnum GetCssEnum() const;
    // Opaque black unless a colour is stored.
    Color GetColor() const;
    // 0 px unless a length is stored.
    cssom::Length GetCssLength() const;
    std::wstring GetString() const;
    // The stored zero-terminated text, valid until the value changes; null unless a string is stored.
    const wchar_t* GetCString() const;
    // The stored bytes up to the first zero byte; empty unless data is stored.
    std::string GetData() const;

    operator bool() const { return GetBool(); }
    operator int() const { return GetInt(); }
    operator long long() const { return GetLongLong(); }
    operator float() const { return GetFloat(); }
    operator double() const { return GetDouble(); }
    operator cssom::CssPropertyEnum() const { return GetCssEnum(); }
    operator Color() const { return GetColor(); }
    operator cssom::Length() const { return GetCssLength(); }
    operator const wchar_t*() const { return GetCString(); }

    bool operator==(const Variant& other) const { return type_ == other.type_ && payload_ == other.payload_; }

    // "null", the number ("%f" for floating values), "r,g,b,a", "value,unit", the text, or "data";
    // empty for auto, inherit and array.
    std::wstring ToString() const;

private:
    template <typename Value>
    void Store(Type type, const Value& value);
    template <typename Value>
    Value Load() const;
    // The stored number as a double, for the numeric types; 0 for any other.
    double NumberAsDouble() const;

    std::int32_t type_ = Null;
    std::string payload_;
};

}  // namespace norvane::tessel
