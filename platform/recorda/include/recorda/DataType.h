#pragma once
// Data-type codes of a field descriptor.

namespace rqservice {

enum EDORN_DATA_TYPE {
    DT_BOOL = 1,
    DT_INT = 2,
    DT_INT64 = 3,
    DT_DOUBLE = 4,
    DT_STRING = 5,
    DT_ENUM = 6,
    DT_OBJECT = 7,  // a record by pointer or by value, a map, or a BSON document
    DT_STRING_VECTOR = 12,
    DT_RECORD_VECTOR = 14,
};

}  // namespace rqservice
