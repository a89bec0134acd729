/*
 * Parses, edits and writes JSON through nodes that each pair a shared RapidJSON document with a
 * pointer to one value inside it. A key is read as a JSON Pointer relative to the node and walked
 * by PointerWalk, while an index counts from the end when negative. Reads return a default, false
 * or an empty result for an absent value; writes first build the new value in the document's own
 * allocator, then create the path and move the value in. A change made through one node shows in
 * the other nodes of that document.
 */
#include "tesselcore/runtime/Json.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"

// This release's PrettyWriter cannot take write flags of its own, so the writers here get the
// NaN-and-infinity flag through their default flags.
#define RAPIDJSON_WRITE_DEFAULT_FLAGS rapidjson::kWriteNanAndInfFlag
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <limits>

namespace norvane::tessel {

namespace {

// One code unit per character, so that an escaped surrogate pair reads as one character.
using Encoding = rapidjson::UTF32<wchar_t>;
using Document = rapidjson::GenericDocument<Encoding>;
using Value = rapidjson::GenericValue<Encoding>;
using Pointer = rapidjson::GenericPointer<Value>;
using Allocator = Document::AllocatorType;
using TextBuffer = rapidjson::GenericStringBuffer<Encoding>;

// Iterative, so that deep nesting cannot exhaust the stack.
constexpr unsigned kParseFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag |
                                 rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag;
// Stringify and deep copies recurse once per level: deeper texts are refused.
constexpr int kMaxNesting = 512;
// Fails the build if some earlier include brought in RapidJSON's writer before the macro above was
// defined, since the default flags are fixed at that first inclusion.
static_assert((rapidjson::kWriteDefaultFlags & rapidjson::kWriteNanAndInfFlag) != 0,
              "NaN and infinities are written as NaN, Infinity and -Infinity");
using CompactWriter = rapidjson::Writer<TextBuffer, Encoding, Encoding>;
using PrettyWriter = rapidjson::PrettyWriter<TextBuffer, Encoding, Encoding>;

constexpr wchar_t kByteOrderMark = 0xFEFF;

using TextStream = rapidjson::GenericStringStream<Encoding>;

// Feeds a document the events of a parse, refusing nesting deeper than kMaxNesting. Fractional
// numbers are read again from their text by the C library, which rounds correctly: the parser's
// fast mode is one step off in the last digit, so a saved value would drift, and its
// full-precision mode misreads a zero with a large exponent ("0e266").
class NestingLimit {
public:
    // Keeps references only, so all three arguments must outlive the parse. The text must be the
    // very buffer the stream reads, because Reread uses the stream's offset as an index into it.
    NestingLimit(Document& document, const wchar_t* text, const TextStream& stream)
        : document_(document), text_(text), stream_(stream)
    {
    }

    // Values without a fraction or exponent pass through unchanged; a false result from the
    // document or from this class stops the reader with an error.
    bool Null() { return document_.Null(); }
    bool Bool(bool value) { return document_.Bool(value); }
    bool Int(int value) { return document_.Int(value); }
    bool Uint(unsigned value) { return document_.Uint(value); }
    bool Int64(std::int64_t value) { return document_.Int64(value); }
    bool Uint64(std::uint64_t value) { return document_.Uint64(value); }
    // NaN and infinities come from words, not digits: Reread would find only the sign of -Infinity
    // and turn it into a zero, so they skip it.
    bool Double(double value) { return document_.Double(std::isfinite(value) ? Reread(value) : value); }
    // Called only under RapidJSON's numbers-as-strings flag, which kParseFlags lacks; the reader's
    // template still needs it to compile.
    bool RawNumber(const wchar_t* text, rapidjson::SizeType length, bool copy)
    {
        return document_.RawNumber(text, length, copy);
    }
    bool String(const wchar_t* text, rapidjson::SizeType length, bool copy)
    {
        return document_.String(text, length, copy);
    }
    bool Key(const wchar_t* text, rapidjson::SizeType length, bool copy) { return document_.Key(text, length, copy); }
    // Enter runs first, so a container that is too deep never reaches the document.
    bool StartObject() { return Enter() && document_.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        // Leaving a container gives its level back, so siblings do not add up: [[],[]] reaches
        // depth 2, not 3.
        --depth_;
        return document_.EndObject(members);
    }
    bool StartArray() { return Enter() && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --depth_;
        return document_.EndArray(elements);
    }

private:
    // Counts the container before testing it: the 512th open level is accepted and the 513th ends
    // the parse.
    bool Enter() { return ++depth_ <= kMaxNesting; }

    static bool IsNumberCharacter(wchar_t c)
    {
        return (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.' || c == L'e' || c == L'E';
    }

    // The stream stands at the start or the end of the number, depending on whether the reader
    // works on a local copy of it; either way the number is the run of number characters there,
    // since delimiters stand on both sides of it.
    double Reread(double parsed) const
    {
        // Both ends begin at the stream's offset and spread outwards. In "[0.1]" an offset of 1
        // leaves start alone and moves end to 4, while an offset of 4 moves start back to 1; both
        // give "0.1".
        std::size_t start = stream_.Tell();
        std::size_t end = start;
        while (start > 0 && IsNumberCharacter(text_[start - 1])) {
            --start;
        }
        // The terminating NUL is no number character, so a number that ends the text stops here
        // too.
        while (IsNumberCharacter(text_[end])) {
            ++end;
        }
        // Narrowing each character loses nothing, since the run holds only ASCII digits, signs,
        // points and exponent letters.
        const std::string number(text_ + start, text_ + end);
        return number.empty() ? parsed : std::strtod(number.c_str(), nullptr);
    }

    Document& document_;
    const wchar_t* text_;
    const TextStream& stream_;
    int depth_ = 0;
};

std::wstring Write(const Value& value, bool pretty)
{
    TextBuffer buffer;
    if (pretty) {
        PrettyWriter writer(buffer);
        writer.SetIndent(' ', 4);
        value.Accept(writer);
    } else {
        CompactWriter writer(buffer);
        value.Accept(writer);
    }
    // GetSize counts bytes, so it is divided to get characters: "[1]" reports three times
    // sizeof(wchar_t).
    return std::wstring(buffer.GetString(), buffer.GetSize() / sizeof(wchar_t));
}

// Truncates toward zero, saturating at the ends of the 64-bit range.
long long Truncate(double number, long long defaultValue)
{
    // 2^63 is exact as a double, whereas the largest long long is not and would round up to it.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (std::isnan(number)) {
        return defaultValue;
    }
    // Equality saturates here because 2^63 itself does not fit, but not below, because -2^63 does.
    // So 1e19 gives the maximum and -2.7 gives -2. Without these tests the cast would be undefined
    // for numbers out of range.
    if (number >= limit) {
        return std::numeric_limits<long long>::max();
    }
    if (number < -limit) {
        return std::numeric_limits<long long>::min();
    }
    return static_cast<long long>(number);
}

// An absent value fails every test, so callers need no null check of their own.
bool Holds(const Value* value, bool (Value::*test)() const)
{
    return value != nullptr && (value->*test)();
}

// Integers come out plain and doubles with six decimals: 3 gives "3" and 1.5 gives "1.500000".
// Null, objects, arrays and unsigned integers above the signed 64-bit range give the default.
std::wstring TextOf(const Value* value, const std::wstring& defaultValue)
{
    if (value == nullptr) {
        return defaultValue;
    }
    if (value->IsString()) {
        return std::wstring(value->GetString(), value->GetStringLength());
    }
    if (value->IsInt64()) {
        return std::to_wstring(value->GetInt64());
    }
    if (value->IsDouble()) {
        return std::to_wstring(value->GetDouble());  // "%f"
    }
    if (value->IsBool()) {
        return value->GetBool() ? L"true" : L"false";
    }
    return defaultValue;
}

// Converts nothing: the number 1 and the string "true" both give the default.
bool BoolOf(const Value* value, bool defaultValue)
{
    return value != nullptr && value->IsBool() ? value->GetBool() : defaultValue;
}

// NaN and integers above the signed 64-bit range give the default; other doubles go through
// Truncate.
long long IntOf(const Value* value, long long defaultValue, bool readStrings)
{
    if (value == nullptr) {
        return defaultValue;
    }
    if (value->IsInt64()) {
        return value->GetInt64();
    }
    if (value->IsDouble()) {
        return Truncate(value->GetDouble(), defaultValue);
    }
    if (readStrings && value->IsString()) {
        // Reads the leading digits, so "12px" gives 12. A string without any gives 0, not the
        // default.
        return std::wcstoll(value->GetString(), nullptr, 10);
    }
    return defaultValue;
}

double DoubleOf(const Value* value, double defaultValue, bool readStrings)
{
    if (value == nullptr) {
        return defaultValue;
    }
    if (value->IsInt64()) {
        // Integers beyond 2^53 may be rounded to the nearest double.
        return static_cast<double>(value->GetInt64());
    }
    if (value->IsDouble()) {
        return value->GetDouble();
    }
    // As with integers, a string that starts with no number gives 0 instead of the default.
    if (readStrings && value->IsString()) {
        return std::wcstod(value->GetString(), nullptr);
    }
    return defaultValue;
}

// Empties a container but keeps its kind, so a cleared array is still an array; scalars and absent
// values stay as they are.
void ClearContainer(Value* value)
{
    if (value == nullptr) {
        return;
    }
    if (value->IsObject()) {
        value->RemoveAllMembers();
    } else if (value->IsArray()) {
        value->Clear();
    }
}

// Walks a JSON Pointer's tokens. RapidJSON's own walk looks members up by a C string, so a name
// holding U+0000 was cut there and reached another member; here names compare with their length.
class PointerWalk {
public:
    // Borrows the pointer's token array, so the walk must not outlive the Pointer it was made
    // from.
    explicit PointerWalk(const Pointer& pointer)
        : begin_(pointer.GetTokens()), end_(pointer.GetTokens() + pointer.GetTokenCount())
    {
    }

    Value* Get(Value& root) const { return Walk(root, begin_, end_); }

    // Creates what the path lacks, as RapidJSON's Create does: "-" appends to an array, an index
    // makes a scalar an array, a name makes anything but an object an object.
    Value& Create(Value& root, Allocator& allocator) const
    {
        // For "/a/2" on a null root, "a" makes the root an object with a null member, then "2"
        // makes that member an array of three nulls, and the third is returned.
        Value* value = &root;
        for (const Pointer::Token* token = begin_; token != end_; ++token) {
            // Must come before the index test: "-" has no index, so the array would otherwise be
            // turned into an object. On a value that is no array, "-" is an ordinary member name.
            if (value->IsArray() && token->length == 1 && token->name[0] == L'-') {
                value->PushBack(Value(), allocator);
                value = &(*value)[value->Size() - 1];
                continue;
            }
            if (token->index == rapidjson::kPointerInvalidIndex) {
                // An array or scalar met by a name loses its content here.
                if (!value->IsObject()) {
                    value->SetObject();
                }
            } else if (!value->IsArray() && !value->IsObject()) {
                value->SetArray();
            }
            if (value->IsArray()) {
                // Fills the gap with nulls. The element's address is taken only afterwards,
                // because PushBack may move the elements.
                while (token->index >= value->Size()) {
                    value->PushBack(Value(), allocator);
                }
                value = &(*value)[token->index];
                continue;
            }
            // Objects also arrive here with numeric tokens, which then serve as member names.
            auto member = Member(*value, *token);
            if (member == value->MemberEnd()) {
                // The name is copied into the document's allocator, since the token's text goes
                // away with the Pointer. AddMember appends, so the new member is the last one.
                value->AddMember(Value(token->name, token->length, allocator), Value(), allocator);
                member = value->MemberEnd() - 1;
            }
            value = &member->value;
        }
        return *value;
    }

    // Removes the value the path reaches, keeping the order of what stays.
    void Erase(Value& root) const
    {
        // An empty path means the root itself, which has no parent to be removed from.
        if (begin_ == end_) {
            return;
        }
        const Pointer::Token& last = *(end_ - 1);
        // Stops one token early, because removal needs the container and not the value.
        Value* parent = Walk(root, begin_, end_ - 1);
        if (parent == nullptr) {
            return;
        }
        if (parent->IsObject()) {
            const auto member = Member(*parent, last);
            if (member != parent->MemberEnd()) {
                // EraseMember shifts the later members down; RapidJSON's RemoveMember would put
                // the last one in the gap and change the order.
                parent->EraseMember(member);
            }
        } else if (parent->IsArray() && last.index != rapidjson::kPointerInvalidIndex && last.index < parent->Size()) {
            parent->Erase(parent->Begin() + last.index);
        }
    }

private:
    static Value::MemberIterator Member(Value& object, const Pointer::Token& token)
    {
        // StringRef borrows the token's text without copying, which suffices because the key lives
        // only for this lookup.
        return object.FindMember(Value(rapidjson::StringRef(token.name, token.length)));
    }

    // The value the tokens from begin to end reach, or null.
    static Value* Walk(Value& root, const Pointer::Token* begin, const Pointer::Token* end)
    {
        // Creates nothing: a missing name, an index past the end or a scalar with tokens left
        // gives null. With no tokens the result is the root.
        Value* value = &root;
        for (const Pointer::Token* token = begin; token != end; ++token) {
            if (value->IsObject()) {
                const auto member = Member(*value, *token);
                if (member == value->MemberEnd()) {
                    return nullptr;
                }
                value = &member->value;
            } else if (value->IsArray() && token->index != rapidjson::kPointerInvalidIndex &&
                       token->index < value->Size()) {
                value = &(*value)[token->index];
            } else {
                return nullptr;
            }
        }
        return value;
    }

    const Pointer::Token* begin_;
    const Pointer::Token* end_;
};

}  // namespace

// The document shared by every node of it, and the value this node designates.
class Json::Impl {
public:
    // The shared pointer keeps the value's memory alive, so a child node stays usable after the
    // Json it came from is gone. The value must belong to that document.
    Impl(std::shared_ptr<Document> document, Value* value) : document_(std::move(document)), value_(value) {}

    static std::shared_ptr<Json> Root(std::shared_ptr<Document> document)
    {
        // RapidJSON's document derives from its value type, so the document object is its own root
        // value.
        Value* root = document.get();
        return std::shared_ptr<Json>(new Json(std::make_unique<Impl>(std::move(document), root)));
    }

    Value& Self() const { return *value_; }

    // A node of this document; empty for no value.
    std::shared_ptr<Json> Node(Value* value) const
    {
        if (value == nullptr) {
            return nullptr;
        }
        return std::shared_ptr<Json>(new Json(std::make_unique<Impl>(document_, value)));
    }

    // A key that is no JSON Pointer designates this node.
    Value* Find(const std::wstring& key) const
    {
        // "/a/0" walks to a value and an empty key has no tokens, so it yields this node. A plain
        // "a" lacks the leading slash, is invalid and also yields this node.
        const Pointer pointer(key.data(), key.size());
        return pointer.IsValid() ? PointerWalk(pointer).Get(*value_) : value_;
    }

    Value* Element(int index) const
    {
        if (!value_->IsArray()) {
            return nullptr;
        }
        // Signed 64-bit arithmetic lets a negative index meet the unsigned size. With three
        // elements, -1 becomes 2, while -4 becomes -1 and finds nothing.
        long long at = index;
        const long long size = value_->Size();
        if (at < 0) {
            at += size;
        }
        return at >= 0 && at < size ? &(*value_)[static_cast<rapidjson::SizeType>(at)] : nullptr;
    }

    // Creates the key's path and replaces the value reached with the given one.
    Value* PutAt(const std::wstring& key, Value&& content)
    {
        // The content arrives complete, so creating the path cannot change it. An invalid key
        // replaces this node's own value.
        const Pointer pointer(key.data(), key.size());
        Value* target = pointer.IsValid() ? &PointerWalk(pointer).Create(*value_, Allocate()) : value_;
        *target = std::move(content);
        return target;
    }

    // Makes this node an array reaching the index and replaces that element; nothing for an index
    // still negative after counting from the end.
    Value* PutAt(int index, Value&& content)
    {
        // Drops whatever else the node held, and comes before the index is resolved: a scalar
        // given index -1 becomes an empty array and nothing is put.
        if (!value_->IsArray()) {
            value_->SetArray();
        }
        long long at = index;
        if (at < 0) {
            at += value_->Size();
        }
        if (at < 0) {
            return nullptr;
        }
        // Pads with nulls up to the index: index 4 on two elements adds three, and the last is
        // then replaced.
        while (value_->Size() <= at) {
            value_->PushBack(Value(), Allocate());
        }
        Value& target = (*value_)[static_cast<rapidjson::SizeType>(at)];
        target = std::move(content);
        return &target;
    }

    // The index at which an appended element lands.
    int End() const { return value_->IsArray() ? static_cast<int>(value_->Size()) : 0; }

    // A null text counts as empty.
    Value Text(const wchar_t* text)
    {
        // The characters are copied into the document's allocator, so the caller's buffer need not
        // last.
        const wchar_t* content = text != nullptr ? text : L"";
        return Value(content, static_cast<rapidjson::SizeType>(std::wcslen(content)), Allocate());
    }

    // Made before the target's path, which may move the storage of a source in this same document.
    Value CopyOf(const Json& other) { return Value(other.impl_->Self(), Allocate()); }

private:
    // New content must come from this allocator, because it has to live as long as the document.
    // The pool frees its memory as a whole, so erased or replaced values give theirs back only
    // with the document.
    Allocator& Allocate() const { return document_->GetAllocator(); }

    std::shared_ptr<Document> document_;
    Value* value_;
};

Json::Json(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Json::~Json() = default;

// The root starts as null; the first write through a key or index turns it into the container it
// needs.
std::shared_ptr<Json> Json::Create()
{
    return Impl::Root(std::make_shared<Document>());
}

// Returns a node in every case: a text that cannot be parsed gives a null root, just as the text
// "null" does.
std::shared_ptr<Json> Json::Parse(const std::wstring& text)
{
    // A text saved with a byte-order mark still reads.
    const std::size_t start = !text.empty() && text.front() == kByteOrderMark ? 1 : 0;
    // The parser stops at a NUL character, so one inside the text would hide what follows it.
    if (text.find(L'\0', start) != std::wstring::npos) {
        return Create();
    }
    auto document = std::make_shared<Document>();
    // Starts past the byte-order mark, as does the text given to NestingLimit, so that offsets
    // agree.
    TextStream stream(text.c_str() + start);
    rapidjson::GenericReader<Encoding, Encoding> reader;
    const auto parse = [&](Document& events) {
        NestingLimit limit(events, text.c_str() + start, stream);
        return !reader.Parse<kParseFlags>(stream, limit).IsError();
    };
    // Populate hands the document to the lambda as event receiver and takes over the built root
    // only if the lambda returns true.
    document->Populate(parse);
    // Covers malformed text, text after the root value, an empty text and nesting past the limit.
    if (reader.HasParseError()) {
        return Create();
    }
    return Impl::Root(std::move(document));
}

std::shared_ptr<Json> Json::ParseWithEncoding(const std::string& bytes, const std::wstring& encoding)
{
    return Parse(Utility::ConvertStringWidthEncoding(bytes, encoding));
}

// A framework exception while reading is logged, not passed on; like an empty file, it leads to a
// node with a null root.
std::shared_ptr<Json> Json::Load(const std::wstring& path)
{
    std::wstring text;
    try {
        text = Utility::LoadTextFile(path);
    } catch (const Exception& failure) {
        TESSEL_LOG(Error) << failure.GetMessageAsString();
    }
    return text.empty() ? Create() : Parse(text);
}

std::wstring Json::Stringify(bool pretty)
{
    return Write(impl_->Self(), pretty);
}

std::wstring Json::Stringify(const wchar_t* key, bool pretty)
{
    // A null key counts as empty and so writes this node.
    return Stringify(std::wstring(key != nullptr ? key : L""), pretty);
}

std::wstring Json::Stringify(const std::wstring& key, bool pretty)
{
    const Value* value = impl_->Find(key);
    // An absent value gives an empty string, whereas a stored null gives "null".
    return value != nullptr ? Write(*value, pretty) : std::wstring();
}

std::string Json::StringifyWithEncoding(const std::wstring& key, const std::wstring& encoding, bool pretty)
{
    return Utility::ConvertStringWidthEncoding(Stringify(key, pretty), encoding);
}

// The node returned designates the stored value, not a copy, so writing through it changes this
// document. An absent value gives an empty pointer.
std::shared_ptr<Json> Json::Get(const std::wstring& key)
{
    return impl_->Node(impl_->Find(key));
}

std::shared_ptr<Json> Json::Get(int index)
{
    return impl_->Node(impl_->Element(index));
}

bool Json::Exist(const std::wstring& key)
{
    // A stored null exists. A key without its leading slash designates this node, so it reports
    // true.
    return impl_->Find(key) != nullptr;
}

// False for an absent value, so this does not replace Exist.
bool Json::IsNull(const std::wstring& key)
{
    return Holds(impl_->Find(key), &Value::IsNull);
}

bool Json::IsNull(int index)
{
    return Holds(impl_->Element(index), &Value::IsNull);
}

bool Json::IsObject(const std::wstring& key)
{
    return Holds(impl_->Find(key), &Value::IsObject);
}

bool Json::IsObject(int index)
{
    return Holds(impl_->Element(index), &Value::IsObject);
}

bool Json::IsArray(const std::wstring& key)
{
    return Holds(impl_->Find(key), &Value::IsArray);
}

bool Json::IsArray(int index)
{
    return Holds(impl_->Element(index), &Value::IsArray);
}

bool Json::IsString(const std::wstring& key)
{
    return Holds(impl_->Find(key), &Value::IsString);
}

bool Json::IsString(int index)
{
    return Holds(impl_->Element(index), &Value::IsString);
}

bool Json::IsBool(const std::wstring& key)
{
    return Holds(impl_->Find(key), &Value::IsBool);
}

bool Json::IsBool(int index)
{
    return Holds(impl_->Element(index), &Value::IsBool);
}

// Goes by the stored type, not the amount: 3 is an integer, 3.0 is not, and 9223372036854775808 is
// too large for the signed range.
bool Json::IsInt(const std::wstring& key)
{
    return Holds(impl_->Find(key), &Value::IsInt64);
}

bool Json::IsInt(int index)
{
    return Holds(impl_->Element(index), &Value::IsInt64);
}

bool Json::IsDouble(const std::wstring& key)
{
    return Holds(impl_->Find(key), &Value::IsDouble);
}

bool Json::IsDouble(int index)
{
    return Holds(impl_->Element(index), &Value::IsDouble);
}

// Wider than IsInt and IsDouble together, as it also accepts unsigned integers above the signed
// 64-bit range.
bool Json::IsNumber(const std::wstring& key)
{
    return Holds(impl_->Find(key), &Value::IsNumber);
}

bool Json::IsNumber(int index)
{
    return Holds(impl_->Element(index), &Value::IsNumber);
}

std::wstring Json::GetString(const std::wstring& key, const std::wstring& defaultValue)
{
    return TextOf(impl_->Find(key), defaultValue);
}

std::wstring Json::GetString(int index, const std::wstring& defaultValue)
{
    return TextOf(impl_->Element(index), defaultValue);
}

bool Json::GetBool(const std::wstring& key, bool defaultValue)
{
    return BoolOf(impl_->Find(key), defaultValue);
}

bool Json::GetBool(int index, bool defaultValue)
{
    return BoolOf(impl_->Element(index), defaultValue);
}

// The key form also reads numbers out of strings: "42" gives 42 here, but the index form returns
// its default.
long long Json::GetInt(const std::wstring& key, long long defaultValue)
{
    return IntOf(impl_->Find(key), defaultValue, true);
}

long long Json::GetInt(int index, long long defaultValue)
{
    return IntOf(impl_->Element(index), defaultValue, false);
}

// Strings are read here too, unlike in the index form.
double Json::GetDouble(const std::wstring& key, double defaultValue)
{
    return DoubleOf(impl_->Find(key), defaultValue, true);
}

double Json::GetDouble(int index, double defaultValue)
{
    return DoubleOf(impl_->Element(index), defaultValue, false);
}

// An object counts 0 however many members it has, as do scalars and absent values.
std::uint64_t Json::GetLength(const std::wstring& key)
{
    const Value* value = impl_->Find(key);
    return value != nullptr && value->IsArray() ? value->Size() : 0;
}

std::int32_t Json::GetLength(int index)
{
    const Value* value = impl_->Element(index);
    return value != nullptr && value->IsArray() ? static_cast<std::int32_t>(value->Size()) : 0;
}

// Lists names in stored order and unescaped. To use one as a key, put a slash before it and write
// "~" as "~0" and "/" as "~1": the name "a/b" is reached by "/a~1b".
std::vector<std::wstring> Json::GetKeys()
{
    std::vector<std::wstring> keys;
    const Value& self = impl_->Self();
    if (self.IsObject()) {
        for (auto member = self.MemberBegin(); member != self.MemberEnd(); ++member) {
            keys.emplace_back(member->name.GetString(), member->name.GetStringLength());
        }
    }
    return keys;
}

void Json::Clear()
{
    ClearContainer(&impl_->Self());
}

// An invalid key empties this node itself.
void Json::Clear(const std::wstring& key)
{
    ClearContainer(impl_->Find(key));
}

void Json::Clear(int index)
{
    ClearContainer(impl_->Element(index));
}

void Json::Erase(const std::wstring& key)
{
    const Pointer pointer(key.data(), key.size());
    // Unlike the lookups, an invalid key does nothing here instead of falling back to this node.
    if (pointer.IsValid()) {
        PointerWalk(pointer).Erase(impl_->Self());
    }
}

void Json::Erase(int index)
{
    const Value* element = impl_->Element(index);
    // An element is found only when this node is an array, which RapidJSON's Erase requires.
    if (element != nullptr) {
        impl_->Self().Erase(element);
    }
}

void Json::Erase(int first, int last)
{
    Value& self = impl_->Self();
    // The empty array must leave here, since the clamp below needs size - 1 to be at least 0.
    if (!self.IsArray() || self.Empty()) {
        return;
    }
    const long long size = self.Size();
    // Resolves negative indexes, then pulls those outside to the nearest end. With five elements,
    // first -2 and last 9 become 3 and 4, so the last two go.
    const auto limit = [size](long long index) { return std::clamp(index < 0 ? index + size : index, 0LL, size - 1); };
    // Sorting the two ends lets the caller give them in either order.
    const long long from = std::min(limit(first), limit(last));
    const long long to = std::max(limit(first), limit(last));
    // Both ends are inclusive, but RapidJSON's Erase stops before its second iterator, hence the
    // added 1.
    self.Erase(self.Begin() + from, self.Begin() + to + 1);
}

// Replaces even an existing object with an empty one, and returns its node for filling. Missing
// parents are created on the way.
std::shared_ptr<Json> Json::SetObject(const std::wstring& key)
{
    return impl_->Node(impl_->PutAt(key, Value(rapidjson::kObjectType)));
}

std::shared_ptr<Json> Json::SetArray(const std::wstring& key)
{
    return impl_->Node(impl_->PutAt(key, Value(rapidjson::kArrayType)));
}

std::shared_ptr<Json> Json::SetNull(const std::wstring& key)
{
    return impl_->Node(impl_->PutAt(key, Value()));
}

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion and std::wstring needs a constructor.
void Json::Set(const std::wstring& key, const wchar_t* text)
{
    impl_->PutAt(key, impl_->Text(text));
}

void Json::Set(const std::wstring& key, const std::wstring& text)
{
    impl_->PutAt(key, impl_->Text(text.c_str()));
}

void Json::Set(const std::wstring& key, bool value)
{
    impl_->PutAt(key, Value(value));
}

void Json::Set(const std::wstring& key, int value)
{
    impl_->PutAt(key, Value(static_cast<std::int64_t>(value)));
}

void Json::Set(const std::wstring& key, long long value)
{
    // Where long long and std::int64_t are distinct types, RapidJSON has no exact constructor for
    // the former and the call would be ambiguous without the cast.
    impl_->PutAt(key, Value(static_cast<std::int64_t>(value)));
}

void Json::Set(const std::wstring& key, double value)
{
    impl_->PutAt(key, Value(value));
}

// Stores a deep copy, so later changes to either side do not reach the other. The copy is finished
// before the path is created, so a node can be put inside itself: {"b":1} set at "/a" gives
// {"b":1,"a":{"b":1}}. An empty pointer changes nothing.
void Json::Set(const std::wstring& key, const std::shared_ptr<Json>& other)
{
    if (other != nullptr) {
        impl_->PutAt(key, impl_->CopyOf(*other));
    }
}

// Gives an empty pointer when a negative index reaches before the first element.
std::shared_ptr<Json> Json::SetObject(int index)
{
    return impl_->Node(impl_->PutAt(index, Value(rapidjson::kObjectType)));
}

std::shared_ptr<Json> Json::SetArray(int index)
{
    return impl_->Node(impl_->PutAt(index, Value(rapidjson::kArrayType)));
}

std::shared_ptr<Json> Json::SetNull(int index)
{
    return impl_->Node(impl_->PutAt(index, Value()));
}

void Json::Set(int index, const wchar_t* text)
{
    impl_->PutAt(index, impl_->Text(text));
}

void Json::Set(int index, const std::wstring& text)
{
    impl_->PutAt(index, impl_->Text(text.c_str()));
}

void Json::Set(int index, bool value)
{
    impl_->PutAt(index, Value(value));
}

void Json::Set(int index, int value)
{
    impl_->PutAt(index, Value(static_cast<std::int64_t>(value)));
}

void Json::Set(int index, long long value)
{
    impl_->PutAt(index, Value(static_cast<std::int64_t>(value)));
}

void Json::Set(int index, double value)
{
    impl_->PutAt(index, Value(value));
}

// An empty pointer leaves the node as it is, without padding or turning it into an array.
void Json::Set(int index, const std::shared_ptr<Json>& other)
{
    if (other != nullptr) {
        impl_->PutAt(index, impl_->CopyOf(*other));
    }
}

// Appending is a write at the current size. A node that is no array has end 0, so it becomes an
// array holding just the new element.
std::shared_ptr<Json> Json::PushBackObject()
{
    return SetObject(impl_->End());
}

std::shared_ptr<Json> Json::PushBackArray()
{
    return SetArray(impl_->End());
}

std::shared_ptr<Json> Json::PushBackNull()
{
    return SetNull(impl_->End());
}

void Json::PushBack(const wchar_t* text)
{
    Set(impl_->End(), text);
}

void Json::PushBack(const std::wstring& text)
{
    Set(impl_->End(), text);
}

void Json::PushBack(bool value)
{
    Set(impl_->End(), value);
}

void Json::PushBack(int value)
{
    Set(impl_->End(), value);
}

void Json::PushBack(long long value)
{
    Set(impl_->End(), value);
}

void Json::PushBack(double value)
{
    Set(impl_->End(), value);
}

// An empty pointer appends nothing, not even a null.
void Json::PushBack(const std::shared_ptr<Json>& other)
{
    Set(impl_->End(), other);
}

}  // namespace norvane::tessel
