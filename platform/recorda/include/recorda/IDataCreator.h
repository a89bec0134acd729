#pragma once
// Base of the per-type factories that the registry calls to make records of a type.

#include <bsoncompat/bson.h>

#include <boost/shared_ptr.hpp>

namespace rqservice {

class IData;

class IDataCreator {
public:
    IDataCreator();

    virtual boost::shared_ptr<IData> createFromBson_v1(bson::BSONObjIterator& elements) = 0;
    virtual boost::shared_ptr<IData> createFromBson_v2(bson::BSONObjIterator& elements) = 0;
    virtual boost::shared_ptr<IData> createNew() = 0;

protected:
    // Owned through a shared pointer made from the concrete creator, which deletes it as such.
    ~IDataCreator() = default;
};

}  // namespace rqservice
