// Tick-data subscriptions of page elements.

#include "marketbackend/DornMarketBackend.h"

namespace norvane::tessel::marketDORN {

int DornMarketBackend::SubscribeTickData(UI_Key, int, const std::string&, const std::string&)
{
    return -1;
}

int DornMarketBackend::UnsubscribeTickData(UI_Key, int, const std::string&, const std::string&)
{
    return -1;
}

}  // namespace norvane::tessel::marketDORN
