#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel {

// A handle to one value inside a shared in-memory JSON document, addressed with JSON Pointer keys
// ("/auto-update/update_server_ip"). Every node handed out shares the document, which lives as long
// as any of its nodes. Changing a container leaves nodes taken earlier for values inside it stale:
// take them again after the change. A document is used by one thread at a time.
class Json {
public:
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;
    virtual ~Json();

    // A new document whose root is null.
    static std::shared_ptr<Json> Create();
    // One JSON value; comments, a trailing comma and NaN, Inf and Infinity are accepted. Any error
    // gives what Create gives.
    static std::shared_ptr<Json> Parse(const std::wstring& text);
    // Bytes in the named charset (UTF-8 for an empty name; characters that do not convert are
    // skipped), then Parse. An unknown charset throws boost::locale::conv::invalid_charset_error.
    static std::shared_ptr<Json> ParseWithEncoding(const std::string& bytes, const std::wstring& encoding);
    // The text of a resource path, parsed; a file that is missing or cannot be read is logged and,
    // like an empty one, gives a null root.
    static std::shared_ptr<Json> Load(const std::wstring& path);

    // The JSON text of the value at key, compact or indented by 4 blanks per level; empty when the key
    // designates nothing. NaN and infinities are written as NaN, Infinity and -Infinity.
    std::wstring Stringify(bool pretty);
    std::wstring Stringify(const wchar_t* key, bool pretty);
    std::wstring Stringify(const std::wstring& key, bool pretty);
    // Stringify converted to the named charset (UTF-8 for an empty name).
    std::string StringifyWithEncoding(const std::wstring& key, const std::wstring& encoding, bool pretty);

    // Empty when there is no such value. Negative indices count from the end.
    std::shared_ptr<Json> Get(const std::wstring& key);
    std::shared_ptr<Json> Get(int index);
    bool Exist(const std::wstring& key);

    // False when there is no such value. IsInt holds for integers within 64-bit signed, IsDouble for
    // numbers held as floating point.
    bool IsNull(const std::wstring& key);
    bool IsNull(int index);
    bool IsObject(const std::wstring& key);
    bool IsObject(int index);
    bool IsArray(const std::wstring& key);
    bool IsArray(int index);
    bool IsString(const std::wstring& key);
    bool IsString(int index);
    bool IsBool(const std::wstring& key);
    bool IsBool(int index);
    bool IsInt(const std::wstring& key);
    bool IsInt(int index);
    bool IsDouble(const std::wstring& key);
    bool IsDouble(int index);
    bool IsNumber(const std::wstring& key);
    bool IsNumber(int index);

    // Readers give defaultValue when there is no such value or it does not convert. Numbers and
    // booleans read as text ("%f" for floating point); the by-key number readers also read strings.
    std::wstring GetString(const std::wstring& key, const std::wstring& defaultValue);
    std::wstring GetString(int index, const std::wstring& defaultValue);
    bool GetBool(const std::wstring& key, bool defaultValue);
    bool GetBool(int index, bool defaultValue);
    long long GetInt(const std::wstring& key, long long defaultValue);
    long long GetInt(int index, long long defaultValue);
    double GetDouble(const std::wstring& key, double defaultValue);
    double GetDouble(int index, double defaultValue);
    // The element count of an array; 0 for anything else.
    std::uint64_t GetLength(const std::wstring& key);
    std::int32_t GetLength(int index);
    // The member names in document order; empty unless this node is an object.
    std::vector<std::wstring> GetKeys();

    // Empties an object or an array; other values stay as they are.
    void Clear();
    void Clear(const std::wstring& key);
    void Clear(int index);
    // Removes the member or element at key from its container, keeping the order of the rest.
    void Erase(const std::wstring& key);
    void Erase(int index);
    // Removes the elements between the two indices, both included, each limited to the array.
    void Erase(int first, int last);

    // By key: the key's path is created on demand; a key that is no JSON Pointer writes this node.
    std::shared_ptr<Json> SetObject(const std::wstring& key);
    std::shared_ptr<Json> SetArray(const std::wstring& key);
    std::shared_ptr<Json> SetNull(const std::wstring& key);
    // Text is copied up to its first NUL character.
    void Set(const std::wstring& key, const wchar_t* text);
    void Set(const std::wstring& key, const std::wstring& text);
    void Set(const std::wstring& key, bool value);
    void Set(const std::wstring& key, int value);
    void Set(const std::wstring& key, long long value);
    void Set(const std::wstring& key, double value);
    // A deep copy of the value other designates, which may lie in any document; nothing for an empty other.
    void Set(const std::wstring& key, const std::shared_ptr<Json>& other);

    // By index: this node becomes an array unless it is one, and grows with nulls up to the index.
    // A negative index counts from the end; one still negative writes nothing and gives an empty node.
    std::shared_ptr<Json> SetObject(int index);
    std::shared_ptr<Json> SetArray(int index);
    std::shared_ptr<Json> SetNull(int index);
    void Set(int index, const wchar_t* text);
    void Set(int index, const std::wstring& text);
    void Set(int index, bool value);
    void Set(int index, int value);
    void Set(int index, long long value);
    void Set(int index, double value);
    void Set(int index, const std::shared_ptr<Json>& other);

    // Appends to this array; a node that is no array becomes one holding just the new element.
    std::shared_ptr<Json> PushBackObject();
    std::shared_ptr<Json> PushBackArray();
    std::shared_ptr<Json> PushBackNull();
    void PushBack(const wchar_t* text);
    void PushBack(const std::wstring& text);
    void PushBack(bool value);
    void PushBack(int value);
    void PushBack(long long value);
    void PushBack(double value);
    void PushBack(const std::shared_ptr<Json>& other);

private:
    class Impl;

protected:
    explicit Json(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel
