// Loading the records of an LDIF file into a directory: add, replace or merge per entry.
#pragma once

class LdapSession;

/// Writes each record of the LDIF file as the entry "<dn>, <base>" (the dn alone without
/// a base, the base alone without a dn; a record with neither is skipped). A new entry
/// is added; an existing one is replaced (replace set) or merged. With a class-name
/// suffix, each "vrClassname" value is written as value + "@" + suffix. A failed record
/// is logged ("updating dn: %s") and the import goes on. 144 without a session or when
/// the file cannot be opened; else the code of the first failed record, 0 when all
/// were written.
int importLdifRecords(LdapSession* session, const char* base, const char* path, const char* classSuffix,
                      int replace);
/// importLdifRecords merging into existing entries.
int importLdif(LdapSession* session, const char* base, const char* path, const char* classSuffix);
/// importLdifRecords replacing existing entries.
int importLdifReplace(LdapSession* session, const char* base, const char* path, const char* classSuffix);
