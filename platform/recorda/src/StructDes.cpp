/*
 * Works out a record type's field layout once, in the constructor. Fields are grouped by the type
 * that declares them, the groups are sorted from the farthest ancestor down to the type itself,
 * and the member name index is filled in that order. The sort reads the parent chain from the type
 * registry, so it knows just the ancestors registered by then.
 */
#include "recorda/StructDes.h"

#include "recorda/FieldDes.h"
#include "recorda/TypeManager.h"

#include <algorithm>

namespace rqservice {

namespace {

// Ancestors of a type, nearest first, as far as the registry knows them.
std::vector<int> ancestorsOf(int parentTypeId) {
    std::vector<int> chain;
    // Ends at -1, after an unregistered id, at a repeated id or at 64 entries, so a cycle of
    // parents cannot loop forever.
    for (int id = parentTypeId; id != -1 && chain.size() < 64;) {
        if (std::find(chain.begin(), chain.end(), id) != chain.end()) {
            break;
        }
        chain.push_back(id);
        const StructDes* parent = TypeManager::instance()->getStructDes(id);
        id = parent ? parent->parentTypeId() : -1;
    }
    return chain;
}

}  // namespace

StructDes::StructDes(int typeId, int parentTypeId, const std::string& className,
                     const std::map<int, FieldDes*>& fields)
    : m_typeId(typeId), m_parentTypeId(parentTypeId), m_className(className), m_fields(fields) {
    for (const auto& [id, field] : m_fields) {
        if (!field) {
            continue;
        }
        const int declaring = field->declaringTypeId();
        auto level = std::find_if(m_levels.begin(), m_levels.end(),
                                  [declaring](const Level& l) { return l.typeId == declaring; });
        if (level == m_levels.end()) {
            level = m_levels.insert(m_levels.end(), Level{declaring, {}, {}});
        }
        level->fields.push_back(field);
        // Ordinals count from 1: ordinal 3 takes slot 2, and 0 or less falls into slot 0. Gaps
        // stay null, and the first field in a slot keeps it.
        const auto position = static_cast<std::size_t>(std::max(field->ordinal() - 1, 0));
        if (level->byIndexKey.size() <= position) {
            level->byIndexKey.resize(position + 1, nullptr);
        }
        if (!level->byIndexKey[position]) {
            level->byIndexKey[position] = field;
        }
    }

    // Base level first: the farthest ancestor, then nearer ones, the type's own level last;
    // a level of a type outside the known chain sits before the own level, by type id.
    const std::vector<int> ancestors = ancestorsOf(parentTypeId);
    const auto rank = [&](int id) -> std::pair<int, int> {
        if (id == typeId) {
            return {2, 0};
        }
        const auto found = std::find(ancestors.begin(), ancestors.end(), id);
        if (found != ancestors.end()) {
            // The parent gets {0, 0} and the grandparent {0, -1}, so the farther ancestor sorts
            // first.
            return {0, -static_cast<int>(found - ancestors.begin())};
        }
        return {1, id};
    };
    std::stable_sort(m_levels.begin(), m_levels.end(),
                     [&](const Level& a, const Level& b) { return rank(a.typeId) < rank(b.typeId); });

    for (const Level& level : m_levels) {
        for (FieldDes* field : level.fields) {
            // emplace keeps the first entry, so a name declared on two levels finds the field of
            // the base level.
            m_byMemberName.emplace(field->memberName(), field);
        }
    }
}

FieldDes* StructDes::fieldByMemberName(const std::string& memberName) const {
    const auto found = m_byMemberName.find(memberName);
    return found == m_byMemberName.end() ? nullptr : found->second;
}

}  // namespace rqservice
