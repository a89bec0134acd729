#include "pricor/pricor.h"

// The destructors are defined here so that every class has one type identity across libraries.
namespace pricor {

PricorBase::~PricorBase() = default;
PricorAllData::~PricorAllData() = default;
PricorDepthData::~PricorDepthData() = default;
QuoteAux::~QuoteAux() = default;
LevelThousandData::~LevelThousandData() = default;
TransactionData::~TransactionData() = default;
LevelOrderData::~LevelOrderData() = default;
Notice::~Notice() = default;

}  // namespace pricor
