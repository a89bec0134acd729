#pragma once
// The registration entries of the vendor record libraries that the login SDK calls. Each registers
// its record types with the record registry (recorda's TypeManager, which Plinth's records share)
// on its first call only, and returns 0.

namespace rqservice {

// Tallbook: CGetUserInfoResp.
int regist_Structs();
// Tallbook: no record the SDK reads.
int regist_StructsEx();
int regist_StructsStkInfo();

// TallbookEx: CGlobalFeaturePermissionInfo.
int regist_ClientTraderCommon();

}  // namespace rqservice
