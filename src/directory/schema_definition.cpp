/*
 * Turns parsed old-style fields into RFC 2252 description text, and reads names and origin marks
 * back out of such text. toSchemaDefinition() picks a builder by kind; the builders append their
 * clauses in a fixed order and leave out optional ones without text. Old syntax names are mapped
 * to OIDs through a constant table, and no state is kept between calls.
 */
#include "directory/schema_definition.h"

#include <cstring>

#include "foundation/ascii.h"
#include "foundation/install_info.h"
#include "foundation/library_memory.h"

const char* const SCHEMA_ATTRIBUTE_TYPES = "attributetypes";
const char* const SCHEMA_OBJECT_CLASSES = "objectclasses";

// Several names may share an OID. The lookup stops at the null pair, so a new entry must go before
// it.
const SyntaxOid SyntaxToOID[] = {
    {"cis", "1.3.6.1.4.1.1466.115.121.1.15"},      {"telephone", "1.3.6.1.4.1.1466.115.121.1.50"},
    {"tel", "1.3.6.1.4.1.1466.115.121.1.50"},      {"dn", "1.3.6.1.4.1.1466.115.121.1.12"},
    {"ces", "1.3.6.1.4.1.1466.115.121.1.26"},      {"integer", "1.3.6.1.4.1.1466.115.121.1.27"},
    {"int", "1.3.6.1.4.1.1466.115.121.1.27"},      {"binary", "1.3.6.1.4.1.1466.115.121.1.5"},
    {"bin", "1.3.6.1.4.1.1466.115.121.1.5"},       {nullptr, nullptr},
};

namespace {

bool hasText(const char* text) {
    return text != nullptr && *text != '\0';
}

/// "'" + text + "' "
std::string quoted(const char* text) {
    return std::string("'") + text + "' ";
}

// Name "foo", oid "1.2" and syntax "int" give "( 1.2 NAME 'foo' SYNTAX
// 1.3.6.1.4.1.1466.115.121.1.27 )". Without an oid the clause is left out; no substitute is made
// here.
void appendAttributeType(InstallInfo* fields, const char* name, std::string& out) {
    out = "( ";
    if (const char* oid = fields->getValue("oid"); hasText(oid)) {
        out.append(oid).append(" ");
    }
    out.append("NAME ").append(quoted(name));
    if (const char* syntax = fields->getValue("syntax"); hasText(syntax)) {
        // The directory server refuses a quoted syntax OID.
        const char* oid = syntaxToOid(syntax);
        // A syntax that the table does not list is passed through unchanged, so the field may also
        // hold an OID.
        out.append("SYNTAX ").append(oid ? oid : syntax).append(" ");
    }
    if (hasText(fields->getValue("single"))) {
        out.append("SINGLE-VALUE  ");
    }
    out.append(")");
}

// Here a missing oid is replaced: name "foo" with requires "cn $ sn" gives "( foo-oid NAME 'foo'
// MUST ( cn $ sn ) )".
void appendObjectClass(InstallInfo* fields, const char* name, std::string& out) {
    out = "( ";
    const char* oid = fields->getValue("oid");
    out.append(hasText(oid) ? std::string(oid) : std::string(name) + "-oid").append(" ");
    out.append("NAME ").append(quoted(name));
    if (const char* superior = fields->getValue("superior"); hasText(superior)) {
        out.append("SUP ").append(quoted(superior));
    }
    if (const char* required = fields->getValue("requires"); hasText(required)) {
        out.append("MUST ( ").append(required).append(" ) ");
    }
    if (const char* allowed = fields->getValue("allows"); hasText(allowed)) {
        out.append("MAY ( ").append(allowed).append(" ) ");
    }
    out.append(")");
}

}  // namespace

const char* syntaxToOid(const char* syntax) {
    for (const SyntaxOid* entry = SyntaxToOID; entry->syntax != nullptr; ++entry) {
        if (asciiEqualsIgnoreCase(entry->syntax, syntax)) {
            return entry->oid;
        }
    }
    return nullptr;
}

char* schemaDefinitionName(const char* definition) {
    const char* found = definition ? std::strstr(definition, " NAME ") : nullptr;
    if (found == nullptr) {
        return nullptr;
    }
    // For " NAME ( 'a' 'b' )" the word is "(", which definitionNames() in the updater takes as the
    // sign of a list.
    const char* word = found + std::strlen(" NAME ");
    const char* end = std::strchr(word, ' ');
    if (end == nullptr) {
        return nullptr;
    }
    if (word < end && *word == '\'') {
        ++word;
    }
    // A word made of one lone quote is already used up by the step above; the comparison keeps end
    // from moving before word.
    if (word < end && end[-1] == '\'') {
        --end;
    }
    return copyText(std::string_view(word, static_cast<size_t>(end - word)));
}

int isStandardDefinition(const char* definition) {
    if (definition == nullptr || std::strstr(definition, "X-ORIGIN 'user defined'") != nullptr) {
        return 0;
    }
    return std::strstr(definition, "DESC 'Standard Attribute'") != nullptr ||
           std::strstr(definition, "DESC 'Standard ObjectClass'") != nullptr;
}

int toSchemaDefinition(const char* kind, InstallInfo* fields, std::string& out) {
    // Cleared first, so an unknown kind or a missing name leaves no text from an earlier call.
    out.clear();
    bool attributeType = asciiEqualsIgnoreCase(kind, SCHEMA_ATTRIBUTE_TYPES);
    if (!attributeType && !asciiEqualsIgnoreCase(kind, SCHEMA_OBJECT_CLASSES)) {
        return 0;
    }
    const char* name = fields ? fields->getValue(attributeType ? "attribute" : "objectclass") : nullptr;
    if (!hasText(name)) {
        return 1;
    }
    if (attributeType) {
        appendAttributeType(fields, name, out);
    } else {
        appendObjectClass(fields, name, out);
    }
    return 1;
}
