#pragma once
// The separator that stands between two elements of a record's key text.

#include <string>

namespace rqservice {

extern const std::string KEY_SPLITTER;

}  // namespace rqservice
