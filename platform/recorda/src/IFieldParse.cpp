/*
 * Defines the parser base's constructor, which has nothing to set up.
 */
#include "recorda/IFieldParse.h"

namespace rqservice {

IFieldParse::IFieldParse() = default;

}  // namespace rqservice
