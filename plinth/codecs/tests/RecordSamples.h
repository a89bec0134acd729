#pragma once
// Records of the catalogue's classes filled with random values, and the comparison of two
// records by content: every field, through every nested record, reached by member rather
// than through the parsers, so that a codec that drops or alters a value shows.

#include <recorda/recorda.h>

#include <random>
#include <string>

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
