// LDAPv3 schema descriptions (RFC 2252) built from old-style definitions, and their NAMEs.
#pragma once

#include <string>

class InstallInfo;

/// The schema attributes of "cn=schema" that hold each kind of definition.
extern const char* const SCHEMA_ATTRIBUTE_TYPES;  // "attributetypes"
extern const char* const SCHEMA_OBJECT_CLASSES;   // "objectclasses"

struct SyntaxOid {
    const char* syntax;
    const char* oid;
};
/// Old syntax names and their LDAPv3 syntax OIDs, ended by a pair of NULLs.
extern const SyntaxOid SyntaxToOID[];

/// The OID of the syntax name (without regard to case), or NULL.
const char* syntaxToOid(const char* syntax);

/// The word after the first " NAME " up to the next blank, without one leading and one
/// trailing "'"; NULL without " NAME " or without a blank after the word. Free with free.
char* schemaDefinitionName(const char* definition);

/// 0 when the definition says "X-ORIGIN 'user defined'"; else 1 when it says
/// "DESC 'Standard Attribute'" or "DESC 'Standard ObjectClass'"; else 0.
int isStandardDefinition(const char* definition);

/// The description of the parsed fields of an attribute ("attribute", "oid", "syntax",
/// "single") or object class ("objectclass", "oid", "superior", "requires", "allows");
/// empty without a NAME. 0 for any other kind, else 1.
int toSchemaDefinition(const char* kind, InstallInfo* fields, std::string& out);
