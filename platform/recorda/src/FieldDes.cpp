/*
 * Holds what is known about one field, copying the texts and maps and keeping the parser as a bare
 * pointer.
 */
#include "recorda/FieldDes.h"

namespace rqservice {

// Nothing is checked here. declaringTypeId() and ordinal() split the id by 100, so 1203 means type
// 12, ordinal 3.
FieldDes::FieldDes(int fieldId, EDORN_DATA_TYPE dataType, const std::string& description, double precision,
                   int formatFlags, int refTypeId, const std::string& numberList, const std::string& typeName,
                   const FlagMap& flagMap, const DisplayHints& displayHints, const std::string& memberName,
                   IFieldParse* parser, int memberOffset, bool extraFlag)
    : m_fieldId(fieldId),
      m_dataType(dataType),
      m_description(description),
      m_precision(precision),
      m_formatFlags(formatFlags),
      m_refTypeId(refTypeId),
      m_numberList(numberList),
      m_typeName(typeName),
      m_flagMap(flagMap),
      m_displayHints(displayHints),
      m_memberName(memberName),
      m_parser(parser),
      m_memberOffset(memberOffset),
      m_extraFlag(extraFlag) {}

}  // namespace rqservice
