/*
 * Holds the one definition of the separator string, four underscores.
 */
#include "keysplitter/KeySplitter.h"

namespace rqservice {

const std::string KEY_SPLITTER = "____";

}  // namespace rqservice
