/*
 * Finds a catalogue class by exact name with a linear scan; an unknown name throws
 * std::out_of_range instead of returning null.
 */
#include "CatalogueIndex.h"

#include <stdexcept>

namespace rqservice::testing {

const CatalogueClass& catalogueClass(const std::string& className) {
    for (const CatalogueClass& entry : catalogueClasses()) {
        if (className == entry.className) {
            return entry;
        }
    }
    throw std::out_of_range("no catalogue class " + className);
}

}  // namespace rqservice::testing
