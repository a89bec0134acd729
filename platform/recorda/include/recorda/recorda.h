#pragma once
// The record model: what it is, and the choices of its framing that the record forms rely on.
//
// Field loops. Every loop visits a type's fields class level by class level, the base class's
// level first, and within a level in ascending field id (type id * 100 + ordinal). The
// registry makes every parser's wire tag when the type is registered.
//
// Unregistered records. A record whose getStructDes() is null has no fields for the loops:
// only the type mark (with type id 0) is written, the tagged envelope holds no level,
// assignment copies only m_strUserData, comparison compares nothing, and nothing is
// dereferenced.
//
// BSON type mark. Every document the loops write, nested ones included, starts with one
// int32 element holding the type id whose key names the form: "$type_v1" for the
// member-name form, "$type_v2" for the index-key form. TypeManager::parse needs it; a
// document read with IData::bsonValueFromObj is read in the form its mark names, by member
// name when it has none. The readers skip the mark wherever it stands.
//
// Level mark. In the index-key form, the fields of every class level after the first follow
// an int32 element "$level" holding that level's type id, so that the equal index keys of a
// derived class and of its parent stay apart; elements before any level mark belong to the
// base level, and after a mark naming no level of the type they are skipped. The member-name
// form needs no mark.
//
// Tagged envelope. IData::encode writes the varint length of everything after it, the varint
// type id (counted in that length), then for each class level the varint length of the
// level's fields and the fields; byteSize() includes the length prefix. readRecord reads an
// envelope under its length, so a record of an unknown type is skipped whole. A tag that no
// field of the level has stops the record and marks it failed.
//
// Nesting. TypeManager::parse and IData::decode refuse to nest deeper than 64 records on one
// thread: parse returns null and decode marks the stream failed.
//
// Registry. A map under a mutex that is never held while a creator runs (parsing recurses
// through record vectors). A duplicate type id keeps the first registration. Every enum
// registration is kept, in order, and can be read back.
//
// Messages the library would log go to stderr.

#include "recorda/DataType.h"
#include "recorda/Envelope.h"
#include "recorda/FieldDes.h"
#include "recorda/IData.h"
#include "recorda/IDataCreator.h"
#include "recorda/IFieldParse.h"
#include "recorda/StructDes.h"
#include "recorda/TypeManager.h"

namespace rqservice::recorda {

inline constexpr char typeMarkByMemberName[] = "$type_v1";
inline constexpr char typeMarkByIndexKey[] = "$type_v2";
inline constexpr char levelMark[] = "$level";
inline constexpr int maxNestingDepth = 64;

}  // namespace rqservice::recorda
