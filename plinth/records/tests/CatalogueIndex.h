#pragma once
// Every class and field of the record catalogue, as the tests walk them: made from the same
// tables as the catalogue, with each member reached by name rather than through a descriptor.

#include <recorda/recorda.h>

#include <google/protobuf/io/coded_stream.h>

#include <string>
#include <vector>

namespace rqservice::testing {

struct CatalogueField {
    int fieldId;
    const char* memberName;
    // The member's address in a record of the class.
    const void* (*address)(const IData& record);
};

struct CatalogueClass {
    const char* className;
    int typeId;
    int parentTypeId;
    const char* entry;  // the registration entry that registers the class
    int order;          // its place in that entry
    StructDes* const* desc;
    const IData* (*defaults)();
    // The class's own positional form, reached through a record of the class.
    int (*positionalSize)(const IData& record);
    void (*positionalEncode)(const IData& record, google::protobuf::io::CodedOutputStream* out);
    void (*positionalDecode)(IData& record, google::protobuf::io::CodedInputStream* in);
    std::vector<CatalogueField> fields;  // the fields the class declares, in ordinal order
    std::vector<int> keyFieldIds;        // its own key fields, in key order
    // The class's static genKey and genHashKey, given the key fields of a record of the class.
    std::string (*genKeyOf)(const IData& record);
    unsigned long long (*genHashKeyOf)(const IData& record);
};

// In the order of the class table.
const std::vector<CatalogueClass>& catalogueClasses();
const CatalogueClass& catalogueClass(const std::string& className);

}  // namespace rqservice::testing
