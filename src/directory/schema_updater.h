// SchemaUpdater: writes the definitions of an old-style schema file into "cn=schema".
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include <ldap.h>

class LdapSession;

/// Lives for one file: reads the server's definitions once, then adds each definition
/// of the file, or replaces the server's copy of the same NAME when that copy is not
/// standard and the mode is replace. A definition the server refuses is logged (Fatal,
/// source "schema") and the file goes on.
class SchemaUpdater {
public:
    explicit SchemaUpdater(LdapSession* session);
    ~SchemaUpdater();
    SchemaUpdater(const SchemaUpdater&) = delete;
    SchemaUpdater& operator=(const SchemaUpdater&) = delete;

    /// 1 when the file cannot be read or holds a line that does not parse (the
    /// definitions before it are written); the code of loadServerSchema when that
    /// fails; else the result of the last definition's update (0 for none).
    int processFile(const char* file, int replace);
    /// Reads the attribute types and object classes of "cn=schema" by name (they are
    /// operational); the search's code, 153 when there is no such entry.
    int loadServerSchema();
    /// The server's definition of the kind and NAME, or NULL.
    const char* serverDefinition(const char* kind, const char* name) const;
    /// ldap_modify of "cn=schema"; the LDAP result code.
    int modifySchema(LDAPMod** mods);
    /// The next definition of the open file: 1 read, 0 end of the file, -1 a line that
    /// does not parse.
    int readDefinition(std::string& kind, std::string& name, std::string& definition);
    /// Sends one definition; the LDAP result code, 1 for an unknown kind.
    int updateDefinition(const char* kind, const char* name, const char* definition, int replace);

    /// 1 when the text holds only ASCII white space (or nothing).
    static int isBlankLine(const char* text);
    /// Removes leading ASCII white space in place, and trailing white space when trailing is set.
    static void trim(char* text, int trailing);

private:
    using Definitions = std::map<std::string, std::string>;  // lower-case NAME -> text

    const Definitions* table(const char* kind) const;

    LdapSession* session_;
    Definitions objectClasses_;
    Definitions attributeTypes_;
    FILE* definitionFile_ = nullptr;
};

/// Replace mode: definitions the server holds as non-standard are replaced, all others
/// added. 144 without a session or file name; else SchemaUpdater::processFile.
int updateSchema(LdapSession* session, const char* file);
/// Add mode: every definition is added.
int addSchema(LdapSession* session, const char* file);
