#pragma once
// Registration of the library's record types with the record model's registry.

namespace rqservice {

// Registers the base record types on its first call; every call returns 0.
int regist_StructsBase();

}  // namespace rqservice
