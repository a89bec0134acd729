#pragma once
// Descriptor of one record type: its id, parent, name and field map, plus the class levels
// (the fields grouped by the type that declares them, base level first) that the loops walk.

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace rqservice {

class FieldDes;

class StructDes {
public:
    // The fields one class level declares, in ascending field id.
    struct Level {
        int typeId;
        std::vector<FieldDes*> fields;
        std::vector<FieldDes*> byIndexKey;  // position = ordinal - 1; gaps hold null
    };

    StructDes(int typeId, int parentTypeId, const std::string& className, const std::map<int, FieldDes*>& fields);

    int typeId() const { return m_typeId; }
    int parentTypeId() const { return m_parentTypeId; }
    const std::string& className() const { return m_className; }
    const std::map<int, FieldDes*>& fields() const { return m_fields; }

    const std::vector<Level>& levels() const { return m_levels; }
    // The field with this member name, the base level's first where two levels share a name.
    FieldDes* fieldByMemberName(const std::string& memberName) const;

private:
    int m_typeId;
    int m_parentTypeId;
    std::string m_className;
    std::map<int, FieldDes*> m_fields;
    std::vector<Level> m_levels;
    std::unordered_map<std::string, FieldDes*> m_byMemberName;
};

}  // namespace rqservice
