#pragma once
// Comparison and copying of one field's value, by kind of field.

#include "codecs/BsonValue.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace rqservice {

// Doubles closer than this hold the same value.
inline constexpr double doubleTolerance = 1e-8;

template <class V>
bool valueEqual(const V& a, const V& b) {
    if constexpr (Record<V>) {
        return a.isEqual(&b);
    } else {
        return a == b;
    }
}

// Bools by their byte, which may hold any value: a byte of 2 is not the byte 1 of true.
inline bool valueEqual(const bool& a, const bool& b) { return std::memcmp(&a, &b, sizeof(bool)) == 0; }

// NaN on either side, or two infinities, are never equal.
inline bool valueEqual(const double& a, const double& b) { return std::fabs(a - b) < doubleTolerance; }

// Record pointers by identity, never by content.
template <Record R>
bool valueEqual(const boost::shared_ptr<R>& a, const boost::shared_ptr<R>& b) {
    return a.get() == b.get();
}

// Containers are equal only when both are empty, whatever they hold.
template <class Element>
bool valueEqual(const std::vector<Element>& a, const std::vector<Element>& b) {
    return a.empty() && b.empty();
}
template <class V>
bool valueEqual(const std::map<std::string, V>& a, const std::map<std::string, V>& b) {
    return a.empty() && b.empty();
}

// Pointers and BSON buffers are shared, strings and containers copied, a record held by
// value assigned field by field.
template <class V>
void assignValue(V& target, const V& source) {
    if (&target == &source) {
        return;
    }
    if constexpr (Record<V>) {
        target.assign(&source);
    } else {
        target = source;
    }
}

}  // namespace rqservice
