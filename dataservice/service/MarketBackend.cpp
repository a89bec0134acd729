/*
 * Defines the default constructor and destructor of the abstract market backend.
 */
#include "dataservice/service/MarketBackend.h"

namespace norvane::tessel::dataservice {

MarketBackend::MarketBackend() = default;

MarketBackend::~MarketBackend() = default;

}  // namespace norvane::tessel::dataservice
