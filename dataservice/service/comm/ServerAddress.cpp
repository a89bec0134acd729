/*
 * Builds one market-server entry by moving its by-value texts; inside each initialiser's
 * parentheses a repeated name means the parameter, not the member.
 */
#include "dataservice/service/comm/ServerAddress.h"

#include <utility>

namespace norvane::tessel::comm {

ServerAddress::ServerAddress(std::wstring name, std::string host, std::string port, std::string accessId, std::string accessSecret)
    : name(std::move(name)), host(std::move(host)), port(std::move(port)), accessId(std::move(accessId)), accessSecret(std::move(accessSecret))
{
}

}  // namespace norvane::tessel::comm
