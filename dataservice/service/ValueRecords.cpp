/*
 * Builds a server entry by moving its by-value text arguments into the members, so temporaries are
 * not copied.
 */
#include "dataservice/service/ValueRecords.h"

#include <utility>

namespace norvane::tessel::dataservice {

ServerAddress::ServerAddress(std::string host, std::int32_t port, std::string accessId, std::string accessSecret)
    : host(std::move(host)), port(port), access_id(std::move(accessId)), access_secret(std::move(accessSecret))
{
}

}  // namespace norvane::tessel::dataservice
