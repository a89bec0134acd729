/*
 * Defines the default constructor and destructor of the abstract login backend.
 */
#include "dataservice/service/LoginBackend.h"

namespace norvane::tessel::dataservice {

LoginBackend::LoginBackend() = default;

LoginBackend::~LoginBackend() = default;

}  // namespace norvane::tessel::dataservice
