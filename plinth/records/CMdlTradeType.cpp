/*
 * Builds, copies, compares and serialises a record of 17 ints. Comparison and assignment go
 * through the inherited isEqual and assign, while the copy constructor lists the members by hand.
 * The three binary methods share one Form, whose list of member pointers fixes the order of the
 * values; it carries no names or numbers, so writer and reader must agree on that order.
 */
#include "records/CMdlTradeType.h"

#include "codecs/PositionalForm.h"

namespace rqservice {

namespace {

using Form = PositionalForm<CMdlTradeType,
                            &CMdlTradeType::mdl_tradetype_outter,
                            &CMdlTradeType::mdl_tradetype_ib_external_futures,
                            &CMdlTradeType::mdl_tradetype_non_standard,
                            &CMdlTradeType::mdl_tradetype_gold,
                            &CMdlTradeType::mdl_tradetype_compose,
                            &CMdlTradeType::mdl_tradetype_futures_option,
                            &CMdlTradeType::mdl_tradetype_xinsanban1,
                            &CMdlTradeType::mdl_tradetype_future,
                            &CMdlTradeType::mdl_tradetype_external_futures,
                            &CMdlTradeType::mdl_tradetype_ggt,
                            &CMdlTradeType::mdl_tradetype_etf,
                            &CMdlTradeType::mdl_tradetype_stock,
                            &CMdlTradeType::mdl_tradetype_neeq,
                            &CMdlTradeType::mdl_tradetype_ib,
                            &CMdlTradeType::mdl_tradetype_credit,
                            &CMdlTradeType::mdl_tradetype_option,
                            &CMdlTradeType::mdl_tradetype_sgt>;

}  // namespace

// Both statics are null by constant initialisation, before the constructor of any global runs, so
// early readers see null and not garbage.
StructDes* CMdlTradeType::s_desc = nullptr;
CMdlTradeType* CMdlTradeType::CMdlTradeType_static = nullptr;

// An int member has no initial value of its own, so one left out of this list would start
// indeterminate instead of 0.
CMdlTradeType::CMdlTradeType()
    : IData(),
      mdl_tradetype_outter(0),
      mdl_tradetype_ib_external_futures(0),
      mdl_tradetype_non_standard(0),
      mdl_tradetype_gold(0),
      mdl_tradetype_compose(0),
      mdl_tradetype_futures_option(0),
      mdl_tradetype_xinsanban1(0),
      mdl_tradetype_future(0),
      mdl_tradetype_external_futures(0),
      mdl_tradetype_ggt(0),
      mdl_tradetype_etf(0),
      mdl_tradetype_stock(0),
      mdl_tradetype_neeq(0),
      mdl_tradetype_ib(0),
      mdl_tradetype_credit(0),
      mdl_tradetype_option(0),
      mdl_tradetype_sgt(0) {}

// The base is built afresh and not copied from the source, which is why m_strUserData is copied in
// the body. A member added to the class must be added here too, or copies would lose it.
CMdlTradeType::CMdlTradeType(const CMdlTradeType& source)
    : IData(),
      mdl_tradetype_outter(source.mdl_tradetype_outter),
      mdl_tradetype_ib_external_futures(source.mdl_tradetype_ib_external_futures),
      mdl_tradetype_non_standard(source.mdl_tradetype_non_standard),
      mdl_tradetype_gold(source.mdl_tradetype_gold),
      mdl_tradetype_compose(source.mdl_tradetype_compose),
      mdl_tradetype_futures_option(source.mdl_tradetype_futures_option),
      mdl_tradetype_xinsanban1(source.mdl_tradetype_xinsanban1),
      mdl_tradetype_future(source.mdl_tradetype_future),
      mdl_tradetype_external_futures(source.mdl_tradetype_external_futures),
      mdl_tradetype_ggt(source.mdl_tradetype_ggt),
      mdl_tradetype_etf(source.mdl_tradetype_etf),
      mdl_tradetype_stock(source.mdl_tradetype_stock),
      mdl_tradetype_neeq(source.mdl_tradetype_neeq),
      mdl_tradetype_ib(source.mdl_tradetype_ib),
      mdl_tradetype_credit(source.mdl_tradetype_credit),
      mdl_tradetype_option(source.mdl_tradetype_option),
      mdl_tradetype_sgt(source.mdl_tradetype_sgt) {
    if (this != &source) {
        m_strUserData = source.m_strUserData;
    }
}

CMdlTradeType::~CMdlTradeType() = default;

CMdlTradeType& CMdlTradeType::operator=(const CMdlTradeType& source) {
    assign(&source);
    return *this;
}

bool CMdlTradeType::operator==(const CMdlTradeType& other) const { return isEqual(&other); }

// Goes through the copy constructor, so later changes to either record do not show in the other.
boost::shared_ptr<IData> CMdlTradeType::copy() const { return boost::shared_ptr<IData>(new CMdlTradeType(*this)); }

// Returns the static as it stands at the call, which is null until something sets it.
StructDes* CMdlTradeType::getStructDes() const { return s_desc; }

// Uses the same Form as encode; a size taken beforehand holds only while the record stays
// unchanged.
int CMdlTradeType::byteSize() const { return Form::byteSize(*this); }

void CMdlTradeType::encode(google::protobuf::io::CodedOutputStream* out) const { Form::encode(out, *this); }

void CMdlTradeType::decode(google::protobuf::io::CodedInputStream* in) { Form::decode(in, *this); }

}  // namespace rqservice
