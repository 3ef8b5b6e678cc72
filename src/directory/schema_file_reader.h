// The definitions of an old-style schema definition file, turned into LDAPv3 descriptions.
#pragma once

#include <cstdio>
#include <string>

class InstallInfo;

struct SchemaDefinition {
    std::string kind;  ///< SCHEMA_ATTRIBUTE_TYPES or SCHEMA_OBJECT_CLASSES
    std::string name;
    std::string text;  ///< the RFC 2252 description
};

/// Reads one line per attribute ("attribute name [alias ...] oid syntax [single]") and one
/// block per object class ("objectclass name" and "oid", "superior", "requires" and
/// "allows" fields up to a blank line; a value ending in "," is followed by more).
/// "#" lines are comments; other lines are skipped. Messages about the lines go to
/// messages. Neither stream is owned.
class SchemaFileReader {
public:
    SchemaFileReader(FILE* input, FILE* messages) : input_(input), messages_(messages) {}

    /// 1 when a definition was read; 0 at the end of the file; -1 at a line that does
    /// not parse, after its message (reading stops there).
    int next(SchemaDefinition& definition);

private:
    bool readLine(std::string& line);
    /// Fills the fields of an attribute line; false when the line does not parse.
    bool readAttribute(const std::string& line, InstallInfo& fields);
    void readObjectClass(const std::string& firstLine, InstallInfo& fields);

    FILE* input_;
    FILE* messages_;
};
