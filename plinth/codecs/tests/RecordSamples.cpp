/*
 * Fills records with random field values and reports the first place where two records differ,
 * both driven by the field descriptions in StructDes. For filling, kindOf turns a field's type
 * name into a FieldKind and memberOf finds the member's address through the catalogue; the address
 * is then cast to the type that belongs to the kind, so the two must agree. RecordFiller takes its
 * choices from m_random, so adding, removing or reordering a draw changes everything generated
 * after it. The comparison recurses through nested records, extending a path as it goes, and an
 * empty string means equal.
 */
#include "RecordSamples.h"

#include "CatalogueIndex.h"
#include "records/Records.h"

#include <boost/make_shared.hpp>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace rqservice::testing {

namespace {

using Strings = std::vector<std::string>;

// The keys must match FieldDes::typeName character for character, down to the blanks inside the
// angle brackets. A field type without an entry makes kindOf throw, so a new one needs a line
// here, a FieldKind and a case in fillField.
const std::map<std::string, FieldKind>& kindsByTypeName() {
    static const std::map<std::string, FieldKind> kinds = {
        {"bool", FieldKind::Bool},
        {"int", FieldKind::Int},
        {"long long", FieldKind::LongLong},
        {"double", FieldKind::Double},
        {"std::string", FieldKind::String},
        {"bson::bo", FieldKind::Document},
        {"std::vector< std::string >", FieldKind::Strings},
        {"std::map< std::string, int >", FieldKind::IntMap},
        {"std::map< std::string, std::string >", FieldKind::StringMap},
        {"std::map< std::string, std::vector< std::string > >", FieldKind::StringsMap},
        {"rqservice::CAccountInfoPtr", FieldKind::AccountPointer},
        {"rqservice::CMdlTradeTypePtr", FieldKind::TradeTypePointer},
        {"rqservice::CMessagePtr", FieldKind::MessagePointer},
        {"rqservice::CUserInfoV2Ptr", FieldKind::UserPointer},
        {"rqservice::CStockInfo", FieldKind::HeldStock},
        {"std::vector< rqservice::CAccountInfoPtr >", FieldKind::AccountPointers},
        {"std::vector< rqservice::IDataPtr >", FieldKind::Records},
        {"std::vector< rqservice::CCodeOrderParam >", FieldKind::OrderParams},
    };
    return kinds;
}

using MemberAddress = const void* (*)(const IData&);

MemberAddress memberAddress(const FieldDes& field) {
    // Built once, on the first lookup, from the whole catalogue. The key is the field id alone,
    // without the class, so an id has to stand for one member across all classes; emplace would
    // keep the first address of a repeated id.
    static const std::unordered_map<int, MemberAddress> addresses = [] {
        std::unordered_map<int, MemberAddress> byFieldId;
        for (const CatalogueClass& entry : catalogueClasses()) {
            for (const CatalogueField& member : entry.fields) {
                byFieldId.emplace(member.fieldId, member.address);
            }
        }
        return byFieldId;
    }();
    const auto found = addresses.find(field.fieldId());
    if (found == addresses.end()) {
        throw std::out_of_range("no catalogue member for field " + std::to_string(field.fieldId()));
    }
    return found->second;
}

// The cast from void* is unchecked: T must be the member's exact type, which fillField ensures by
// choosing T from the field's kind.
template <class T>
T& as(IData& record, const FieldDes& field) {
    return *static_cast<T*>(memberOf(record, field));
}

template <class T>
const T& as(const IData& record, const FieldDes& field) {
    return *static_cast<const T*>(memberOf(record, field));
}

// The registered classes a record of an IDataPtr vector may have; at depth 0 only those
// that hold no such vector themselves.
std::vector<int> elementTypes(bool nesting) {
    std::vector<int> types;
    for (const CatalogueClass& entry : catalogueClasses()) {
        const StructDes* desc = *entry.desc;
        // Without a descriptor there are no fields to examine, so the class is not offered as an
        // element type.
        if (!desc) {
            continue;
        }
        bool holdsRecords = false;
        for (const auto& [id, field] : desc->fields()) {
            holdsRecords = holdsRecords || kindOf(*field) == FieldKind::Records;
        }
        if (nesting || !holdsRecords) {
            types.push_back(entry.typeId);
        }
    }
    return types;
}

}  // namespace

FieldKind kindOf(const FieldDes& field) {
    // Enums are recognised by data type first, because their type names are not in the table and
    // would end in the exception below.
    if (field.dataType() == DT_ENUM) {
        return FieldKind::Enum;
    }
    const auto found = kindsByTypeName().find(field.typeName());
    if (found == kindsByTypeName().end()) {
        throw std::invalid_argument("no field kind for the type name " + field.typeName());
    }
    return found->second;
}

const void* memberOf(const IData& record, const FieldDes& field) { return memberAddress(field)(record); }

void* memberOf(IData& record, const FieldDes& field) {
    // The record is viewed as const only to suit the address function, so the const_cast takes off
    // no more than was added here.
    return const_cast<void*>(memberAddress(field)(static_cast<const IData&>(record)));
}

// The draw has 100 equally likely outcomes, 0 to 99, so 20 succeeds for 0 to 19, a percentage of 0
// never does and 100 always does.
bool RecordFiller::chance(int percent) { return number(0, 99) < percent; }

// Both ends are included and low must not exceed high, so a caller picking an array index passes
// the size minus one.
int RecordFiller::number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

int RecordFiller::anyInt() {
    // One quarter of the draws are edge values and one quarter small numbers; 2 and 3 both fall to
    // the default, so half are raw generator output cast to int.
    switch (number(0, 3)) {
    case 0: {
        constexpr int edges[] = {0, -1, 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
        return edges[number(0, 4)];
    }
    case 1:
        return number(-1000, 1000);
    default:
        return static_cast<int>(m_random());
    }
}

long long RecordFiller::anyLongLong() {
    if (chance(20)) {
        // The low 32 bits of 1LL << 32 are all zero, so a value cut to 32 bits on its way would
        // come back as 0 and be noticed.
        constexpr long long edges[] = {0, -1, std::numeric_limits<long long>::min(),
                                       std::numeric_limits<long long>::max(), 1LL << 32};
        return edges[number(0, 4)];
    }
    return static_cast<long long>((static_cast<unsigned long long>(m_random()) << 32) | m_random());
}

double RecordFiller::anyDouble(double current) {
    double value = 0;
    // Outcomes 3 and 4 share the default. Case 1 gives hundredths between -1000 and 1000, and case
    // 2 scales by a power of two between -1000 and 1000, which reaches very small and very large
    // magnitudes.
    switch (number(0, 4)) {
    case 0: {
        constexpr double edges[] = {0.0, -0.0, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                    std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()};
        value = edges[number(0, 5)];
        break;
    }
    case 1:
        value = number(-100000, 100000) / 100.0;
        break;
    case 2:
        value = std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(m_random), number(-1000, 1000));
        break;
    default:
        value = std::uniform_real_distribution<double>(-1e9, 1e9)(m_random);
        break;
    }
    // A value this close to the one the field holds (its default) is not one the index-key
    // form can carry: it counts as the default and is left out.
    return std::fabs(value - current) < 1e-8 ? current : value;
}

std::string RecordFiller::anyString() {
    std::string text(static_cast<std::size_t>(number(0, 12)), 'x');
    for (char& byte : text) {
        // Zero is left out, so no string holds an inner terminator. Bytes above 127 do occur, so
        // the text need not be valid UTF-8, and a length of 0 gives the empty string.
        byte = static_cast<char>(number(1, 255));
    }
    return text;
}

bson::BSONObj RecordFiller::anyDocument(int depth) {
    bson::BSONObjBuilder builder;
    const int count = number(0, 4);
    for (int i = 0; i < count; ++i) {
        // The position at the end keeps the keys of one document distinct even when the letter
        // repeats, as in "c0" and "c1".
        const std::string key = std::string(1, static_cast<char>('a' + number(0, 25))) + std::to_string(i);
        // Choices 6 and 7 nest a further document and are drawn only while depth is above 0, which
        // ends the recursion: a depth of 2 gives at most three levels.
        switch (number(0, depth > 0 ? 7 : 5)) {
        case 0:
            builder.append(key, anyInt());
            break;
        case 1:
            builder.append(key, anyLongLong());
            break;
        case 2:
            // NaN as the current value switches off the closeness rule of anyDouble: the
            // difference is NaN, the comparison is false, and the drawn value is returned as it
            // is.
            builder.append(key, anyDouble(std::numeric_limits<double>::quiet_NaN()));
            break;
        case 3:
            builder.append(key, anyString());
            break;
        case 4:
            builder.appendBool(key, chance(50));
            break;
        case 5:
            builder.appendNull(key);
            break;
        case 6:
            builder.append(key, anyDocument(depth - 1));
            break;
        default:
            // The array's members come from a generated document too, so their keys look like "c0"
            // and are not decimal indexes.
            builder.appendArray(key, anyDocument(depth - 1));
            break;
        }
    }
    return builder.obj();
}

IDataPtr RecordFiller::make(int typeId, int depth) {
    // A null result means that no record could be created for the type id; it is reported here,
    // before fill would dereference it.
    const IDataPtr record = TypeManager::instance()->create(typeId);
    if (!record) {
        throw std::invalid_argument("type " + std::to_string(typeId) + " is not registered");
    }
    fill(*record, depth);
    return record;
}

void RecordFiller::fill(IData& record, int depth) {
    const StructDes* desc = record.getStructDes();
    if (!desc) {
        throw std::invalid_argument("a record of an unregistered class cannot be filled");
    }
    for (const auto& [id, field] : desc->fields()) {
        fillField(record, *field, depth);
    }
}

void RecordFiller::fillField(IData& record, const FieldDes& field, int depth) {
    const FieldKind kind = kindOf(field);
    const bool pointer = kind == FieldKind::AccountPointer || kind == FieldKind::TradeTypePointer ||
                         kind == FieldKind::MessagePointer || kind == FieldKind::UserPointer;
    // A skipped field keeps the value it had, so defaults are exercised as well. Record pointers
    // are never skipped: the binary form writes a null one as a default record and the reader
    // creates a record for it, so null would not come back as null.
    if (!pointer && chance(20)) {
        return;
    }
    const auto strings = [this] {
        Strings values(static_cast<std::size_t>(number(0, 3)));
        for (std::string& value : values) {
            value = anyString();
        }
        return values;
    };
    // The value function decides the map's value type. The right side of the assignment is
    // evaluated first, so each value is drawn before its key; a repeated key overwrites the
    // earlier entry, leaving fewer entries than count.
    const auto entries = [this](auto value) {
        std::map<std::string, decltype(value())> map;
        for (int count = number(0, 3); count > 0; --count) {
            map[anyString()] = value();
        }
        return map;
    };
    // The depth is passed on unchanged, so it does not bound this recursion: filling ends only
    // because no class may reach itself through typed record pointers, which are always set.
    const auto filled = [&]<class R>(boost::shared_ptr<R>& target) {
        target = boost::make_shared<R>();
        fill(*target, depth);
    };
    switch (kind) {
    case FieldKind::Bool:
        as<bool>(record, field) = chance(50);
        break;
    case FieldKind::Int:
        as<int>(record, field) = anyInt();
        break;
    case FieldKind::Enum:
        // Every enum of the catalogue has the fixed underlying type int.
        as<int>(record, field) = anyInt();
        break;
    case FieldKind::LongLong:
        as<long long>(record, field) = anyLongLong();
        break;
    case FieldKind::Double: {
        double& value = as<double>(record, field);
        // The field's present value goes in as the reference for the closeness rule. With 0.0
        // there, a draw of -0.0 or of the smallest denormal ends as 0.0.
        value = anyDouble(value);
        break;
    }
    case FieldKind::String:
        as<std::string>(record, field) = anyString();
        break;
    case FieldKind::Document:
        // The nesting of documents is fixed here and does not depend on the record depth; it stays
        // far below maxDocumentNesting.
        as<bson::bo>(record, field) = anyDocument(2);
        break;
    case FieldKind::Strings:
        as<Strings>(record, field) = strings();
        break;
    case FieldKind::IntMap:
        as<std::map<std::string, int>>(record, field) = entries([this] { return anyInt(); });
        break;
    case FieldKind::StringMap:
        as<std::map<std::string, std::string>>(record, field) = entries([this] { return anyString(); });
        break;
    case FieldKind::StringsMap:
        as<std::map<std::string, Strings>>(record, field) = entries(strings);
        break;
    case FieldKind::AccountPointer:
        filled(as<CAccountInfoPtr>(record, field));
        break;
    case FieldKind::TradeTypePointer:
        filled(as<CMdlTradeTypePtr>(record, field));
        break;
    case FieldKind::MessagePointer:
        filled(as<CMessagePtr>(record, field));
        break;
    case FieldKind::UserPointer:
        filled(as<CUserInfoV2Ptr>(record, field));
        break;
    case FieldKind::HeldStock:
        fill(as<CStockInfo>(record, field), depth);
        break;
    case FieldKind::AccountPointers: {
        auto& accounts = as<std::vector<CAccountInfoPtr>>(record, field);
        accounts.resize(static_cast<std::size_t>(number(0, 2)));
        for (CAccountInfoPtr& account : accounts) {
            // Every entry is set, because the writers leave null entries of a typed pointer vector
            // out of the count and the vector would come back shorter.
            filled(account);
        }
        break;
    }
    case FieldKind::Records: {
        // At depth 1 an element may be of any registered class and is made at depth 0, where its
        // own record vectors take only classes without such vectors. That stops the nesting.
        const std::vector<int> types = elementTypes(depth > 0);
        auto& records = as<std::vector<IDataPtr>>(record, field);
        records.resize(static_cast<std::size_t>(number(0, 3)));
        for (IDataPtr& element : records) {
            // About one entry in ten is not assigned and stays null in a fresh vector. Unlike
            // typed pointers, null entries of an IDataPtr vector keep their place when written.
            if (!chance(10)) {
                element = make(types[static_cast<std::size_t>(number(0, static_cast<int>(types.size()) - 1))],
                               depth - 1);
            }
        }
        break;
    }
    case FieldKind::OrderParams: {
        auto& params = as<std::vector<CCodeOrderParam>>(record, field);
        params.resize(static_cast<std::size_t>(number(0, 2)));
        for (CCodeOrderParam& param : params) {
            // Held by value, so the elements that resize created are filled in place, at the same
            // depth as the record around them.
            fill(param, depth);
        }
        break;
    }
    }
}

namespace {

std::string quoted(const std::string& text) {
    std::ostringstream out;
    out << '"';
    for (const unsigned char byte : text) {
        // The quote and the backslash are escaped as well, and an escape always has two hex
        // digits, so different byte strings never look alike. A newline shows as \x0a.
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            out << byte;
        } else {
            out << "\\x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(byte) << std::dec;
        }
    }
    out << '"';
    return out.str();
}

std::string shown(const std::string& value) { return quoted(value); }
std::string shown(const bson::bo& value) { return value.jsonString(); }
std::string shown(bool value) { return value ? "true" : "false"; }
std::string shown(double value) {
    std::ostringstream out;
    // Seventeen significant digits tell any two different finite doubles apart; std::to_string
    // would show 1e-300 as 0.000000.
    out << std::setprecision(17) << value;
    return out.str();
}
template <class T>
std::string shown(const T& value) {
    return std::to_string(value);
}

// Declared ahead because the recursion is mutual: the pointer and record vector comparisons below
// call it, and it reaches them through differenceOfField.
std::string difference(const IData& expected, const IData& actual, const std::string& path);

template <class T>
std::string differenceOfValues(const T& expected, const T& actual, const std::string& path) {
    bool same = false;
    if constexpr (std::is_same_v<T, double>) {
        // Doubles are compared by their bytes: 0.0 and -0.0 count as different, while a NaN equals
        // one with the same bits, which == would deny.
        same = std::memcmp(&expected, &actual, sizeof(double)) == 0;
    } else if constexpr (std::is_same_v<T, bson::bo>) {
        same = expected.binaryEqual(actual);
    } else {
        same = expected == actual;
    }
    return same ? std::string() : path + ": expected " + shown(expected) + ", got " + shown(actual);
}

template <class Container>
std::string differenceOfSize(const Container& expected, const Container& actual, const std::string& path) {
    // Callers check the size first, so that their loops can walk both containers in step while
    // testing the end of only one.
    return expected.size() == actual.size() ? std::string()
                                            : path + ": expected " + std::to_string(expected.size()) +
                                                  " entries, got " + std::to_string(actual.size());
}

// Has to stand before the map overload, which calls it for values that are string vectors.
// Otherwise that call would pick the general template, whose shown has no text for a vector.
std::string differenceOfValues(const Strings& expected, const Strings& actual, const std::string& path) {
    if (std::string found = differenceOfSize(expected, actual, path); !found.empty()) {
        return found;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::string found = differenceOfValues(expected[i], actual[i], path + "[" + std::to_string(i) + "]");
            !found.empty()) {
            return found;
        }
    }
    return {};
}

template <class V>
std::string differenceOfValues(const std::map<std::string, V>& expected, const std::map<std::string, V>& actual,
                               const std::string& path) {
    if (std::string found = differenceOfSize(expected, actual, path); !found.empty()) {
        return found;
    }
    // Both maps iterate in key order, so equal maps meet the same key at each step. With the keys
    // a, c against b, c the first step already reports that b came in place of a.
    for (auto e = expected.begin(), a = actual.begin(); e != expected.end(); ++e, ++a) {
        const std::string entry = path + "[" + quoted(e->first) + "]";
        if (e->first != a->first) {
            return entry + ": got the key " + quoted(a->first) + " instead";
        }
        if (std::string found = differenceOfValues(e->second, a->second, entry); !found.empty()) {
            return found;
        }
    }
    return {};
}

template <class R>
std::string differenceOfPointers(const boost::shared_ptr<R>& expected, const boost::shared_ptr<R>& actual,
                                 const std::string& path) {
    if (!expected || !actual) {
        // Two null pointers are equal; with just one null, the message says which side lacks the
        // record.
        return !expected == !actual ? std::string() : path + (expected ? ": got null" : ": expected null");
    }
    return difference(*expected, *actual, path);
}

template <class Element>
std::string differenceOfRecords(const std::vector<Element>& expected, const std::vector<Element>& actual,
                                const std::string& path) {
    if (std::string found = differenceOfSize(expected, actual, path); !found.empty()) {
        return found;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string element = path + "[" + std::to_string(i) + "]";
        std::string found;
        // Elements held by value are compared directly, while pointers go through the null check
        // first.
        if constexpr (std::is_base_of_v<IData, Element>) {
            found = difference(expected[i], actual[i], element);
        } else {
            found = differenceOfPointers(expected[i], actual[i], element);
        }
        if (!found.empty()) {
            return found;
        }
    }
    return {};
}

// The difference of two members of a field, by the member's type.
template <class T>
std::string differenceOfMember(const T& expected, const T& actual, const std::string& path) {
    return differenceOfValues(expected, actual, path);
}
template <class R>
std::string differenceOfMember(const boost::shared_ptr<R>& expected, const boost::shared_ptr<R>& actual,
                               const std::string& path) {
    return differenceOfPointers(expected, actual, path);
}
std::string differenceOfMember(const CStockInfo& expected, const CStockInfo& actual, const std::string& path) {
    return difference(expected, actual, path);
}
template <class Element>
    requires(!std::is_same_v<Element, std::string>)
std::string differenceOfMember(const std::vector<Element>& expected, const std::vector<Element>& actual,
                               const std::string& path) {
    return differenceOfRecords(expected, actual, path);
}

std::string differenceOfField(const IData& expected, const IData& actual, const FieldDes& field,
                              const std::string& path) {
    return visitMember(expected, field, [&]<class T>(const T& value) {
        // T is the member type found for expected. Casting the address in actual to the same T is
        // valid only because difference has already made sure that both records share one
        // descriptor.
        return differenceOfMember(value, *static_cast<const T*>(memberOf(actual, field)), path);
    });
}

std::string difference(const IData& expected, const IData& actual, const std::string& path) {
    const StructDes* desc = expected.getStructDes();
    // Descriptors are compared by address. Two records without one are reported as different too,
    // since there is no field list to compare them by.
    if (!desc || actual.getStructDes() != desc) {
        return path + ": records of other classes";
    }
    for (const auto& [id, field] : desc->fields()) {
        // The path grows by one member name per level, and vector and map entries add their index
        // or key in brackets. The first difference in field order ends the walk.
        if (std::string found = differenceOfField(expected, actual, *field, path + "." + field->memberName());
            !found.empty()) {
            return found;
        }
    }
    return {};
}

}  // namespace

std::string contentDifference(const IData& expected, const IData& actual) {
    const StructDes* desc = expected.getStructDes();
    // The class name starts the path. A record without a descriptor gets "?" instead, and
    // difference then reports it as being of another class.
    return difference(expected, actual, desc ? desc->className() : "?");
}

}  // namespace rqservice::testing
