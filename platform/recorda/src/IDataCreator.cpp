/*
 * Defines the creator base's constructor, which has nothing to set up.
 */
#include "recorda/IDataCreator.h"

namespace rqservice {

IDataCreator::IDataCreator() = default;

}  // namespace rqservice
