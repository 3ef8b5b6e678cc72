/*
 * Brings the definitions of a schema file into the server's "cn=schema" entry. processFile() opens
 * the file, loads the server's definitions into two maps keyed by lower-cased name, then reads and
 * sends one definition at a time. The maps decide between a plain add and a delete with an add, so
 * they must be loaded before the first update; with empty maps every definition would be sent as
 * an add. updateSchema() and addSchema() use one updater per file and differ only in the replace
 * flag.
 */
#include "directory/schema_updater.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "directory/ldap_handles.h"
#include "directory/ldap_mod_list.h"
#include "directory/ldap_session.h"
#include "directory/ldap_status.h"
#include "directory/schema_definition.h"
#include "directory/schema_file_reader.h"
#include "directory/text_trim.h"
#include "foundation/ascii.h"
#include "foundation/install_log.h"

namespace {

const char* const kSchemaDn = "cn=schema";

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};

/// The NAMEs of a server definition: the one of schemaDefinitionName, or each of a
/// list "NAME ( 'a' 'b' )".
std::vector<std::string> definitionNames(const std::string& definition) {
    std::unique_ptr<char, FreeText> name(schemaDefinitionName(definition.c_str()));
    if (name == nullptr) {
        return {};
    }
    if (std::strcmp(name.get(), "(") != 0) {
        return {name.get()};
    }
    std::vector<std::string> names;
    // "( 1.2 NAME ( 'a' 'b' ) )" leaves "'a' 'b' " as the list and yields a and b.
    size_t position = definition.find(" NAME ( ") + std::strlen(" NAME ( ");
    size_t close = definition.find(')', position);
    std::string_view list(definition.data() + position, (close == std::string::npos ? definition.size() : close) - position);
    while (!(list = trimLeadingSpace(list)).empty()) {
        size_t end = list.find(' ');
        std::string_view word = list.substr(0, end);
        if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') {
            names.emplace_back(word.substr(1, word.size() - 2));
        }
        list = end == std::string_view::npos ? std::string_view() : list.substr(end);
    }
    return names;
}

}  // namespace

SchemaUpdater::SchemaUpdater(LdapSession* session) : session_(session) {}

// processFile() returns with the file still open, so it is closed here.
SchemaUpdater::~SchemaUpdater() {
    if (definitionFile_ != nullptr) {
        std::fclose(definitionFile_);
    }
}

int SchemaUpdater::loadServerSchema() {
    LDAP* ld = session_ ? session_->handle() : nullptr;
    if (ld == nullptr) {
        return session_ ? DIRECTORY_CANNOT_CONNECT : DIRECTORY_BAD_ARGUMENT;
    }
    const char* names[] = {SCHEMA_ATTRIBUTE_TYPES, SCHEMA_OBJECT_CLASSES, nullptr};
    LDAPMessage* result = nullptr;
    int code = ldap_search_ext_s(ld, kSchemaDn, LDAP_SCOPE_BASE, "(objectclass=*)", const_cast<char**>(names), 0,
                                 nullptr, nullptr, nullptr, LDAP_NO_LIMIT, &result);
    // Takes the result before the code is tested, so it is freed on failure too; entry points into
    // it and must not outlive it.
    LdapMessagePtr owner(result);
    LDAPMessage* entry = code == LDAP_SUCCESS ? ldap_first_entry(ld, result) : nullptr;
    if (entry == nullptr) {
        // A successful search without an entry is reported like the server's own no-such-object
        // code.
        return code == LDAP_SUCCESS || code == LDAP_NO_SUCH_OBJECT ? DIRECTORY_NOT_FOUND : fromLibldapCode(code);
    }
    for (const char* kind : {SCHEMA_ATTRIBUTE_TYPES, SCHEMA_OBJECT_CLASSES}) {
        Definitions& definitions = asciiEqualsIgnoreCase(kind, SCHEMA_OBJECT_CLASSES) ? objectClasses_ : attributeTypes_;
        LdapValues values(ldap_get_values_len(ld, entry, kind));
        for (berval** value = values.get(); value && *value; ++value) {
            std::string text((*value)->bv_val, (*value)->bv_len);
            for (const std::string& name : definitionNames(text)) {
                // Each collected name leads to the full text, so a lookup by any of them finds the
                // value that a delete must send.
                definitions[asciiLowered(name)] = text;
            }
        }
    }
    return 0;
}

const SchemaUpdater::Definitions* SchemaUpdater::table(const char* kind) const {
    if (asciiEqualsIgnoreCase(kind, SCHEMA_ATTRIBUTE_TYPES)) {
        return &attributeTypes_;
    }
    return asciiEqualsIgnoreCase(kind, SCHEMA_OBJECT_CLASSES) ? &objectClasses_ : nullptr;
}

const char* SchemaUpdater::serverDefinition(const char* kind, const char* name) const {
    const Definitions* definitions = table(kind);
    if (definitions == nullptr || name == nullptr) {
        return nullptr;
    }
    auto found = definitions->find(asciiLowered(name));
    // The pointer leads into the map's own text, so it lasts only while that map entry is
    // unchanged.
    return found == definitions->end() ? nullptr : found->second.c_str();
}

int SchemaUpdater::modifySchema(LDAPMod** mods) {
    return session_ ? fromLibldapCode(session_->modify(kSchemaDn, mods)) : DIRECTORY_BAD_ARGUMENT;
}

int SchemaUpdater::readDefinition(std::string& kind, std::string& name, std::string& definition) {
    if (definitionFile_ == nullptr) {
        return 0;
    }
    SchemaDefinition read;
    // A new reader per call is enough because the position is kept in the open FILE. The outputs
    // are set only when a definition was read.
    int result = SchemaFileReader(definitionFile_, stdout).next(read);
    if (result == 1) {
        kind = read.kind;
        name = read.name;
        definition = read.text;
    }
    return result;
}

int SchemaUpdater::updateDefinition(const char* kind, const char* name, const char* definition, int replace) {
    if (table(kind) == nullptr || definition == nullptr) {
        return 1;
    }
    const char* held = serverDefinition(kind, name);
    LdapModList mods;
    // Needs a held definition that is not standard; in the other cases a plain add is sent and the
    // server decides on it.
    bool replacing = held != nullptr && replace && !isStandardDefinition(held);
    if (replacing) {
        // The delete carries the server's own text and goes first. Both changes travel in one
        // modify, which LDAP applies whole or not at all, so a refused add leaves the old
        // definition in place.
        mods.add(LDAP_MOD_DELETE, kind, {held});
    }
    mods.add(LDAP_MOD_ADD, kind, {definition});
    int code = modifySchema(mods.get());
    if (code != LDAP_SUCCESS) {
        setupLog(SETUP_LOG_FATAL, "schema", replacing ? "updating %s: %s,%s" : "writing new %s: %s,%s", kind, kind,
                 definition);
    }
    return code;
}

int SchemaUpdater::processFile(const char* file, int replace) {
    definitionFile_ = file ? std::fopen(file, "re") : nullptr;
    if (definitionFile_ == nullptr) {
        return 1;
    }
    int result = loadServerSchema();
    if (result != 0) {
        return result;
    }
    std::string kind;
    std::string name;
    std::string definition;
    int read;
    // A refused definition does not end the loop. Each update overwrites result, which enters the
    // loop as the 0 of loadServerSchema().
    while ((read = readDefinition(kind, name, definition)) == 1) {
        result = updateDefinition(kind.c_str(), name.c_str(), definition.c_str(), replace);
    }
    return read < 0 ? 1 : result;
}

int SchemaUpdater::isBlankLine(const char* text) {
    return text == nullptr || isBlankText(text);
}

void SchemaUpdater::trim(char* text, int trailing) {
    if (text == nullptr) {
        return;
    }
    std::string_view kept = trailing ? trimSpace(text) : trimLeadingSpace(text);
    // Source and target overlap, hence memmove. The kept text is no longer than the original, so
    // the terminator fits: "  ab " with trailing 0 becomes "ab ".
    std::memmove(text, kept.data(), kept.size());
    text[kept.size()] = '\0';
}

namespace {

int processSchemaFile(LdapSession* session, const char* file, int replace) {
    if (session == nullptr || file == nullptr) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    return SchemaUpdater(session).processFile(file, replace);
}

}  // namespace

int updateSchema(LdapSession* session, const char* file) {
    return processSchemaFile(session, file, 1);
}

int addSchema(LdapSession* session, const char* file) {
    return processSchemaFile(session, file, 0);
}
