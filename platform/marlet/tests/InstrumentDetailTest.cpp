// The client's instrument detail and the record library's records live in one namespace
// without clashing.

#include "marlet/InstrumentDetail.h"
#include "records/CPriceData.h"
#include "records/CStockInfo.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Declaring all three records in one function makes a clash of names or headers fail the build.
TEST(InstrumentDetail, SitsBesideTheRecordLibrarysRecords) {
    rqservice::CInstrumentDetail detail;
    rqservice::CStockInfo stock;
    rqservice::CPriceData price;
    // A fresh detail starts with 100000 and 0, the same pair the simulated bonds use for no
    // limits.
    EXPECT_EQ(detail.m_dUpperLimitPrice, 100000);
    EXPECT_EQ(detail.m_dLowerLimitPrice, 0);
    EXPECT_FALSE(detail.isRegistered());
    detail.m_nFlags = rqservice::CInstrumentDetail::REGISTRATION_FLAG;
    EXPECT_TRUE(detail.isRegistered());
    // Checked at compile time, so a changed field type stops the build.
    static_assert(std::is_same_v<decltype(detail.m_strName), std::string>);
    static_assert(std::is_same_v<decltype(detail.m_nFlags), std::int32_t>);
    static_assert(!std::is_same_v<decltype(stock), decltype(detail)>);
    (void)price;
}

}  // namespace
