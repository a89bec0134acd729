#pragma once
// Records of the catalogue's classes filled with random values, and the comparison of two
// records by content: every field, through every nested record, reached by member rather
// than through the parsers, so that a codec that drops or alters a value shows.

#include "records/Records.h"

#include <recorda/recorda.h>

#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace rqservice::testing {

// The value kinds of the catalogue's fields, told apart by the descriptor's type name.
enum class FieldKind {
    Bool,
    Int,
    Enum,
    LongLong,
    Double,
    String,
    Document,
    Strings,
    IntMap,
    StringMap,
    StringsMap,
    AccountPointer,
    TradeTypePointer,
    MessagePointer,
    UserPointer,
    HeldStock,
    AccountPointers,
    Records,
    OrderParams,
};

FieldKind kindOf(const FieldDes& field);

// The member a field descriptor stands for in a record of its type.
void* memberOf(IData& record, const FieldDes& field);
const void* memberOf(const IData& record, const FieldDes& field);

// Calls visit with that member as the type its kind names (an enum as its int), const when
// the record is; returns what visit returns.
template <class Record, class Visit>
    requires std::is_base_of_v<IData, std::remove_const_t<Record>>
decltype(auto) visitMember(Record& record, const FieldDes& field, Visit&& visit) {
    const auto as = [&]<class T>(std::type_identity<T>) -> decltype(auto) {
        using Member = std::conditional_t<std::is_const_v<Record>, const T, T>;
        return visit(*static_cast<Member*>(memberOf(record, field)));
    };
    using Strings = std::vector<std::string>;
    switch (kindOf(field)) {
    case FieldKind::Bool:
        return as(std::type_identity<bool>());
    case FieldKind::Int:
    case FieldKind::Enum:
        return as(std::type_identity<int>());
    case FieldKind::LongLong:
        return as(std::type_identity<long long>());
    case FieldKind::Double:
        return as(std::type_identity<double>());
    case FieldKind::String:
        return as(std::type_identity<std::string>());
    case FieldKind::Document:
        return as(std::type_identity<bson::bo>());
    case FieldKind::Strings:
        return as(std::type_identity<Strings>());
    case FieldKind::IntMap:
        return as(std::type_identity<std::map<std::string, int>>());
    case FieldKind::StringMap:
        return as(std::type_identity<std::map<std::string, std::string>>());
    case FieldKind::StringsMap:
        return as(std::type_identity<std::map<std::string, Strings>>());
    case FieldKind::AccountPointer:
        return as(std::type_identity<CAccountInfoPtr>());
    case FieldKind::TradeTypePointer:
        return as(std::type_identity<CMdlTradeTypePtr>());
    case FieldKind::MessagePointer:
        return as(std::type_identity<CMessagePtr>());
    case FieldKind::UserPointer:
        return as(std::type_identity<CUserInfoV2Ptr>());
    case FieldKind::HeldStock:
        return as(std::type_identity<CStockInfo>());
    case FieldKind::AccountPointers:
        return as(std::type_identity<std::vector<CAccountInfoPtr>>());
    case FieldKind::Records:
        return as(std::type_identity<std::vector<IDataPtr>>());
    case FieldKind::OrderParams:
        return as(std::type_identity<std::vector<CCodeOrderParam>>());
    }
    throw std::invalid_argument("no member type for the field " + field.memberName());
}

// Fills records of registered types: every record pointer set, strings without NUL bytes,
// doubles never NaN and never within the tolerance of their default without being equal to
// it, so that both BSON forms take every value back; about one field in five keeps its
// default. Records held through IDataPtr vectors nest at most depth levels.
class RecordFiller {
public:
    explicit RecordFiller(unsigned seed) : m_random(seed) {}

    IDataPtr make(int typeId, int depth = 2);
    void fill(IData& record, int depth);

private:
    void fillField(IData& record, const FieldDes& field, int depth);
    bool chance(int percent);
    int number(int low, int high);
    int anyInt();
    long long anyLongLong();
    double anyDouble(double current);
    std::string anyString();
    bson::BSONObj anyDocument(int depth);

    std::mt19937 m_random;
};

// The first difference between the two records' contents, as the path of the field and
// both values; empty when they hold the same.
std::string contentDifference(const IData& expected, const IData& actual);

}  // namespace rqservice::testing
