#pragma once
// The process-wide registry of record types and enum texts.

#include <bsoncompat/bson.h>

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rqservice {

class IData;
class IDataCreator;
class StructDes;

class TypeManager {
public:
    static TypeManager* instance();

    // Keeps the descriptor and the creator under the descriptor's type id and makes every
    // parser's wire tag. A type id that is already registered keeps its first registration.
    void registerType(StructDes* desc, boost::shared_ptr<IDataCreator> creator);
    // Every registration is kept, in order, duplicates included.
    void registerEnum(std::string typeName, int value, std::string text);
    std::vector<std::pair<int, std::string>> getEnumEntries(const std::string& typeName) const;

    // A new default record of the type, null for an id that is not registered.
    boost::shared_ptr<IData> create(const int& typeId);
    // A new record of the type the object's type mark names, filled in the form it names;
    // null without a mark, for an unknown type, or nested deeper than the limit.
    boost::shared_ptr<IData> parse(bson::BSONObj object);

    StructDes* getStructDes(int typeId) const;

private:
    TypeManager();
    ~TypeManager();
    boost::shared_ptr<IDataCreator> creatorOf(int typeId) const;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace rqservice
