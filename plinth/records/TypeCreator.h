/*
 * Makes default-constructed records of T and, for the two BSON entry points, fills them from the
 * caller's iterator before returning them as IData pointers.
 */
#pragma once
// The factory the registry calls to make records of one class.

#include <recorda/recorda.h>

#include <boost/make_shared.hpp>

namespace rqservice {

template <class T>
class TypeCreator final : public IDataCreator {
public:
    TypeCreator() = default;

    boost::shared_ptr<IData> createFromBson_v1(bson::BSONObjIterator& elements) override {
        // Typed as T, so the fill method is looked up in T; the return converts to the base
        // pointer and shares ownership.
        const boost::shared_ptr<T> record = boost::make_shared<T>();
        record->bsonValueFromObj_v1(elements);
        return record;
    }

    boost::shared_ptr<IData> createFromBson_v2(bson::BSONObjIterator& elements) override {
        const boost::shared_ptr<T> record = boost::make_shared<T>();
        record->bsonValueFromObj_v2(elements);
        return record;
    }

    boost::shared_ptr<IData> createNew() override { return boost::make_shared<T>(); }
};

}  // namespace rqservice
