/*
 * Keeps the process-wide registry of record types and enum texts behind one mutex. Registration
 * fills the maps, and lookups copy their result out under the lock. Creating and parsing look up a
 * creator first and call it with the lock released, so a creator may come back to the registry for
 * nested records. Parsing chooses the type, and which of two BSON forms to read, from a mark
 * inside the document.
 */
#include "recorda/TypeManager.h"

#include "Internal.h"
#include "recorda/recorda.h"

#include <cstring>
#include <map>
#include <mutex>

namespace rqservice {

struct TypeManager::Impl {
    struct Registration {
        // A raw pointer that the registry does not delete; the descriptor must stay alive as long
        // as it can be looked up.
        StructDes* desc;
        boost::shared_ptr<IDataCreator> creator;
    };

    mutable std::mutex mutex;
    std::map<int, Registration> types;
    std::map<std::string, std::vector<std::pair<int, std::string>>> enums;
};

TypeManager::TypeManager() : m_impl(std::make_unique<Impl>()) {}

TypeManager::~TypeManager() = default;

TypeManager* TypeManager::instance() {
    // Never destroyed: records and parsers may be used until the very end of the process.
    static TypeManager* const registry = new TypeManager();
    return registry;
}

void TypeManager::registerType(StructDes* desc, boost::shared_ptr<IDataCreator> creator) {
    if (!desc || !creator) {
        recorda::logWarning("registerType without a descriptor or a creator ignored");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        // Checked under the same lock as the insertion, so two threads cannot both register one
        // id.
        if (m_impl->types.count(desc->typeId())) {
            recorda::logWarning("type id " + std::to_string(desc->typeId()) + " (" + desc->className() +
                                ") is already registered; the first registration stays");
            return;
        }
        // Runs before the type can be found by others. The mutex is held and not recursive, so
        // makeTag must not call the registry.
        for (const auto& [id, field] : desc->fields()) {
            if (field && field->parser()) {
                field->parser()->makeTag();
            }
        }
        m_impl->types.emplace(desc->typeId(), Impl::Registration{desc, std::move(creator)});
    }
}

void TypeManager::registerEnum(std::string typeName, int value, std::string text) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    // Appends without looking for duplicates: a value registered twice has two entries, in call
    // order.
    m_impl->enums[typeName].emplace_back(value, std::move(text));
}

std::vector<std::pair<int, std::string>> TypeManager::getEnumEntries(const std::string& typeName) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto found = m_impl->enums.find(typeName);
    return found == m_impl->enums.end() ? std::vector<std::pair<int, std::string>>{} : found->second;
}

boost::shared_ptr<IDataCreator> TypeManager::creatorOf(int typeId) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto found = m_impl->types.find(typeId);
    return found == m_impl->types.end() ? boost::shared_ptr<IDataCreator>() : found->second.creator;
}

StructDes* TypeManager::getStructDes(int typeId) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    const auto found = m_impl->types.find(typeId);
    return found == m_impl->types.end() ? nullptr : found->second.desc;
}

boost::shared_ptr<IData> TypeManager::create(const int& typeId) {
    const boost::shared_ptr<IDataCreator> creator = creatorOf(typeId);
    return creator ? creator->createNew() : boost::shared_ptr<IData>();
}

boost::shared_ptr<IData> TypeManager::parse(bson::BSONObj object) {
    // Lives until parse returns, so parse calls made by the creator for nested records count as
    // deeper levels.
    recorda::NestingGuard nesting;
    if (nesting.tooDeep()) {
        recorda::logWarning("records nested deeper than " + std::to_string(recorda::maxNestingDepth) +
                            " levels are not read");
        return {};
    }
    // The first mark decides, wherever it stands. If it is not a number or names an unknown type,
    // the result is null and no later mark is tried.
    for (bson::BSONObjIterator it(object); it.more();) {
        const bson::BSONElement mark = it.next();
        const bool byMemberName = std::strcmp(mark.fieldName(), recorda::typeMarkByMemberName) == 0;
        const bool byIndexKey = std::strcmp(mark.fieldName(), recorda::typeMarkByIndexKey) == 0;
        if (!byMemberName && !byIndexKey) {
            continue;
        }
        const boost::shared_ptr<IDataCreator> creator = mark.isNumber() ? creatorOf(bson::numberInt(mark)) : nullptr;
        if (!creator) {
            return {};
        }
        // A new iterator, because the other has already moved past the mark and the creator needs
        // the elements from the start.
        bson::BSONObjIterator elements(object);
        return byIndexKey ? creator->createFromBson_v2(elements) : creator->createFromBson_v1(elements);
    }
    return {};
}

}  // namespace rqservice
