/*
 * Gives the abstract client interface its virtual destructor, defined out of line.
 */
#include "dataservice/service/comm/CommClient.h"

namespace norvane::tessel::comm {

CommClient::~CommClient() = default;

}  // namespace norvane::tessel::comm
