#pragma once
// Descriptor of one field of a record type: its id, kind, texts and attributes, and the
// parser object through which the generic loops reach the field.

#include "recorda/DataType.h"

#include <map>
#include <string>
#include <vector>

namespace rqservice {

class IFieldParse;

class FieldDes {
public:
    using FlagMap = std::map<int, bool>;
    using DisplayHints = std::map<std::string, std::vector<std::vector<int>>>;

    FieldDes(int fieldId, EDORN_DATA_TYPE dataType, const std::string& description, double precision,
             int formatFlags, int refTypeId, const std::string& numberList, const std::string& typeName,
             const FlagMap& flagMap, const DisplayHints& displayHints, const std::string& memberName,
             IFieldParse* parser, int memberOffset, bool extraFlag);

    int fieldId() const { return m_fieldId; }
    EDORN_DATA_TYPE dataType() const { return m_dataType; }
    const std::string& description() const { return m_description; }
    double precision() const { return m_precision; }
    int formatFlags() const { return m_formatFlags; }
    int refTypeId() const { return m_refTypeId; }
    const std::string& numberList() const { return m_numberList; }
    const std::string& typeName() const { return m_typeName; }
    const FlagMap& flagMap() const { return m_flagMap; }
    const DisplayHints& displayHints() const { return m_displayHints; }
    const std::string& memberName() const { return m_memberName; }
    IFieldParse* parser() const { return m_parser; }
    int memberOffset() const { return m_memberOffset; }
    bool extraFlag() const { return m_extraFlag; }

    // The type that declares the field and the field's place in it (field id = type id * 100 + ordinal).
    int declaringTypeId() const { return m_fieldId / 100; }
    int ordinal() const { return m_fieldId % 100; }

private:
    int m_fieldId;
    EDORN_DATA_TYPE m_dataType;
    std::string m_description;
    double m_precision;
    int m_formatFlags;
    int m_refTypeId;
    std::string m_numberList;
    std::string m_typeName;
    FlagMap m_flagMap;
    DisplayHints m_displayHints;
    std::string m_memberName;
    IFieldParse* m_parser;
    int m_memberOffset;
    bool m_extraFlag;
};

}  // namespace rqservice
