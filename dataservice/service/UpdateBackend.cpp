/*
 * Defines the abstract backend's defaulted constructor and virtual destructor out of line.
 */
#include "dataservice/service/UpdateBackend.h"

namespace norvane::tessel::dataservice {

UpdateBackend::UpdateBackend() = default;

UpdateBackend::~UpdateBackend() = default;

}  // namespace norvane::tessel::dataservice
