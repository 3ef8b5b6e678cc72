/*
 * Reads an LDIF file record by record and writes the records as directory entries. The record's dn
 * is joined with the base, its attributes go into a local entry, and a lookup then decides between
 * adding and changing. One failed record does not stop the rest; the first nonzero code is kept
 * for the caller. The two short entry points differ only in the replace flag they pass.
 */
#include "directory/ldif_import.h"

#include <string>

#include "directory/ldap_entry.h"
#include "directory/ldap_status.h"
#include "directory/ldif_reader.h"
#include "foundation/ascii.h"
#include "foundation/install_log.h"

namespace {

/// "<dn>, <base>", the dn or the base alone, or empty when the record names no entry.
std::string recordDn(const LdifRecord& record, const char* base) {
    // A dn of "cn=a" with base "o=b" gives "cn=a, o=b"; a null base and an empty one both count as
    // none.
    const LdifRecord::Attribute* dn = record.find("dn");
    bool hasBase = base != nullptr && *base != '\0';
    if (dn == nullptr || dn->values.empty()) {
        return hasBase ? base : "";
    }
    return hasBase ? dn->values.front() + ", " + base : dn->values.front();
}

void fillEntry(LdapEntry& entry, const LdifRecord& record, const char* classSuffix) {
    for (const LdifRecord::Attribute& attribute : record.attributes()) {
        // The dn names the entry and travels separately, so it must not be written as an
        // attribute.
        if (asciiEqualsIgnoreCase(attribute.name, "dn")) {
            continue;
        }
        bool suffixed = classSuffix != nullptr && asciiEqualsIgnoreCase(attribute.name, "vrClassname");
        for (const std::string& value : attribute.values) {
            // With suffix "x", "Foo" becomes "Foo@x"; the joined string is a temporary that lasts
            // until addValue returns.
            entry.addValue(attribute.name.c_str(),
                           suffixed ? std::string_view(value + "@" + classSuffix) : std::string_view(value));
        }
    }
}

int writeRecord(LdapSession* session, const LdifRecord& record, const std::string& dn, const char* classSuffix,
                int replace) {
    // Checked before anything is sent, so a record with an undecodable value changes nothing in
    // the directory.
    if (record.malformed()) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    LdapEntry entry(session);
    fillEntry(entry, record, classSuffix);
    // exists() leaves the local attributes alone.
    if (!entry.exists(dn.c_str())) {
        return entry.add(dn.c_str()).code;
    }
    return replace ? entry.replace(dn.c_str()).code : entry.modify(dn.c_str()).code;
}

}  // namespace

int importLdifRecords(LdapSession* session, const char* base, const char* path, const char* classSuffix,
                      int replace) {
    LdifReader reader(path);
    if (session == nullptr || !reader.isOpen()) {
        return DIRECTORY_BAD_ARGUMENT;
    }
    int firstFailure = 0;
    while (reader.nextRecord() == 0) {
        std::string dn = recordDn(reader.record(), base);
        // A nameless record is passed over before its malformed flag is looked at, so it does not
        // count as a failure.
        if (dn.empty()) {
            continue;
        }
        int code = writeRecord(session, reader.record(), dn, classSuffix, replace);
        if (code != 0) {
            setupLog(SETUP_LOG_FATAL, "ldif", "updating dn: %s", dn.c_str());
            // Codes 0, 68, 0, 50 from four records return 68.
            if (firstFailure == 0) {
                firstFailure = code;
            }
        }
    }
    return firstFailure;
}

int importLdif(LdapSession* session, const char* base, const char* path, const char* classSuffix) {
    return importLdifRecords(session, base, path, classSuffix, 0);
}

int importLdifReplace(LdapSession* session, const char* base, const char* path, const char* classSuffix) {
    return importLdifRecords(session, base, path, classSuffix, 1);
}
