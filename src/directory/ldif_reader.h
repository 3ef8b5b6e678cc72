// LdifReader: the records of an LDIF file, one at a time, in the subset the installer ships.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

/// One LDIF record: attribute names in the order first seen (compared without regard
/// to case), each with its values as byte strings. The "dn" line is an attribute like
/// any other.
class LdifRecord {
public:
    struct Attribute {
        std::string name;
        std::vector<std::string> values;
    };

    const std::vector<Attribute>& attributes() const { return attributes_; }
    /// NULL when the record has no such attribute.
    const Attribute* find(std::string_view name) const;
    /// An empty value, or one equal to a held value without regard to case, is not added.
    void add(std::string_view name, std::string_view value);
    /// A value of the record could not be decoded; the record must not be written.
    bool malformed() const { return malformed_; }
    void setMalformed() { malformed_ = true; }
    void clear();

private:
    std::vector<Attribute> attributes_;
    bool malformed_ = false;
};

/// Reads records separated by blank lines. A line that begins with one blank continues
/// the value before it (that blank is dropped); "name:: text" holds a base64 value;
/// "#" lines are comments. Change records, URL values and version lines are not part
/// of the subset: their lines are read as ordinary attributes.
class LdifReader {
public:
    LdifReader() = default;
    /// No file when the path cannot be opened.
    explicit LdifReader(const char* path);
    /// Reads the stream and closes it when done.
    explicit LdifReader(FILE* stream) : file_(stream) {}
    ~LdifReader();
    LdifReader(const LdifReader&) = delete;
    LdifReader& operator=(const LdifReader&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    /// Closes the previous file, opens the path and reads the first record:
    /// -1 for NULL or a file that cannot be opened, else nextRecord().
    int open(const char* path);
    /// 0 when a record was read, -1 at the end of the file or without a file.
    int nextRecord();
    const LdifRecord& record() const { return record_; }

private:
    void close();
    /// Adds the attribute being read to the record, decoding a base64 value.
    void storePending();

    LdifRecord record_;
    FILE* file_ = nullptr;
    std::string pendingName_;
    std::string pendingValue_;
    bool pendingBase64_ = false;
    bool hasPending_ = false;
};
