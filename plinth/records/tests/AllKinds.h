#pragma once
// Test-only records: AllKinds holds one field of every parser kind; AllKindsDerived derives
// from it with own fields whose index keys and tags equal some of its parent's.

#include "records/CMdlTradeType.h"
#include "records/CStockInfo.h"

#include <map>
#include <string>
#include <vector>

namespace rqservice::testing {

enum ETestKind : int {};

class AllKinds : public IData {
public:
    double m_dPrice;                                             // 1
    bool m_bFlag;                                                // 2
    int m_nCount;                                                // 3
    ETestKind m_eKind;                                           // 4
    long long m_nVolume;                                         // 5
    CMdlTradeTypePtr m_tradeType;                                // 6
    CStockInfo m_stock;                                          // 7
    bson::bo m_extraData;                                        // 8
    std::map<std::string, int> m_mapCounts;                      // 9
    std::map<std::string, std::string> m_mapNames;               // 10
    std::map<std::string, std::vector<std::string>> m_mapLines;  // 11
    std::vector<std::string> m_names;                            // 12
    std::vector<CMdlTradeTypePtr> m_tradeTypes;                  // 13
    std::string m_strName;                                       // 14
    std::vector<IDataPtr> m_records;                             // 15
    std::vector<CStockInfo> m_stocks;                            // 16

    static constexpr int typeId = 99001;
    static StructDes* s_desc;
    static AllKinds* AllKinds_static;

    AllKinds();
    AllKinds(const AllKinds& source);
    AllKinds& operator=(const AllKinds& source);
    bool operator==(const AllKinds& other) const;

    boost::shared_ptr<IData> copy() const override;
    StructDes* getStructDes() const override;
};

class AllKindsDerived : public AllKinds {
public:
    double m_dRatio;      // 1, the same tag as AllKinds::m_dPrice
    std::string m_strNote;  // 2
    int m_nLevel;           // 3, the same tag as AllKinds::m_nCount

    static constexpr int typeId = 99002;
    static StructDes* s_desc;
    static AllKindsDerived* AllKindsDerived_static;

    AllKindsDerived();
    AllKindsDerived(const AllKindsDerived& source);

    boost::shared_ptr<IData> copy() const override;
    StructDes* getStructDes() const override;
};

// Registers the library's base types, then both test types, once per process.
void registerTestRecords();

// Small records to put in the test records' fields.
CMdlTradeTypePtr tradeType(int stock);
CStockInfo stock(const std::string& market, const std::string& code);

// The parser of a field of a registered type, by field id.
IFieldParse* parserOf(const IData& record, int fieldId);

}  // namespace rqservice::testing
