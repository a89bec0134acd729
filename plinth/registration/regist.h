#pragma once
// Registration of the library's record types with the record model's registry.

namespace rqservice {

// Registers the 20 base record types on its first call; every call returns 0.
int regist_StructsBase();

// Registers the enum texts of EServiceClientID and EAuthType and the two IT-manager record
// types on its first call; independent of regist_StructsBase. Every call returns 0.
int regist_RQServiceCommon();

}  // namespace rqservice
