// InfSection: the plain record under InstallInfo and the C-level operations on it.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/ascii.h"

/// Positions of entries by name (ASCII case ignored): the first and the last
/// of each name, so lookups do not walk the entries. An open-addressing table
/// keeps large documents (one value per installed file) cache-friendly.
class InfNameIndex {
public:
    /// name must stay valid while indexed (it is the entry's own name).
    void add(std::string_view name, int position);
    /// -1 when the name is absent.
    int first(std::string_view name) const;
    int last(std::string_view name) const;
    void clear();

private:
    struct Slot {
        size_t hash;
        std::string_view name;
        int first;  ///< -1: free slot
        int last;
    };
    const Slot* find(std::string_view name, size_t hash) const;
    void grow();

    std::vector<Slot> slots_;
    size_t used_ = 0;
};

struct InfSection;

struct InfList {
    InfList() = default;
    ~InfList();
    InfList(const InfList&) = delete;
    InfList& operator=(const InfList&) = delete;

    char* name = nullptr;
    std::vector<char*> items;
    InfNameIndex itemIndex;
};

struct InfSubsection {
    char* name;
    InfSection* section;
};

/// One level of an .inf document. Every string and array is owned by the
/// section; arrays keep insertion order. Texts returned by the operations
/// below stay valid until their entry is changed or removed.
struct InfSection {
    InfSection() = default;
    ~InfSection();
    InfSection(const InfSection&) = delete;
    InfSection& operator=(const InfSection&) = delete;

    int mode = 0;
    char* header = nullptr;

    std::vector<char*> valueNames;
    std::vector<char*> valueTexts;

    std::vector<char*> boolNames;
    std::vector<unsigned char> boolValues;

    std::vector<std::unique_ptr<InfList>> lists;

    std::vector<InfSubsection> sections;

    InfNameIndex valueIndex;
    InfNameIndex boolIndex;
    InfNameIndex listIndex;
    InfNameIndex sectionIndex;
};

/// Separator modes of the text format.
enum InfMode { INF_MODE_BLANK = 0, INF_MODE_EQUALS = 1, INF_MODE_COLON = 2 };

/// The largest .inf document read from a file: a record, a file log, a description.
constexpr size_t INF_FILE_LIMIT = 64 * 1024 * 1024;

/// The file read by readRegularFile, at most limit bytes of it; anything else (a FIFO,
/// another user's link, a larger file) reads as an empty document.
InfSection* parseInfFile(const char* path, int mode, size_t limit = INF_FILE_LIMIT);
InfSection* parseInfFile(const char* path);
/// The reader over text in memory (the file reader uses it).
InfSection* parseInfText(const char* text, size_t size, int mode);
void freeInfSection(InfSection* section);

char* infGetValue(InfSection* section, const char* name);
const char* infGetHeader(InfSection* section);
void infSetHeader(InfSection* section, const char* text);
void infSetValue(InfSection* section, const char* name, const char* text);
void infAppendValue(InfSection* section, const char* name, const char* text);
void infAppendValue(InfSection* section, std::string_view name, std::string_view text);
void infAppendBool(InfSection* section, const char* name, const char* text);
void infSetBool(InfSection* section, const char* name, const char* text);
int infListContains(InfSection* section, const char* name, const char* item);
InfList* infFindList(InfSection* section, const char* name);
InfList* infGetOrCreateList(InfSection* section, const char* name);
void infAddToList(InfSection* section, const char* name, const char* item);
void infAddListItem(InfSection* section, const char* name, const char* item);
/// Item count and the items (owned by the list), -1 when there is no list.
int infGetList(InfSection* section, const char* name, char*** items);
void infValueToList(InfSection* section, const char* name);
void infRemoveValue(InfSection* section, const char* name);
void infRemoveList(InfSection* section, const char* name);
void infRemoveSection(InfSection* section, const char* name);
void infRemoveListItem(InfSection* section, const char* name, const char* item);
void infRenameKey(InfSection* section, const char* oldName, const char* newName);
InfSection* infFindSection(InfSection* section, const char* name);
InfSection* infSectionAt(InfSection* section, int index);
const char* infSectionNameAt(InfSection* section, int index);
InfSection* infAddSection(InfSection* section, const char* name);
void infCopy(InfSection* destination, InfSection* source);
void infSetMode(InfSection* section, int mode);
void infToUTF8(InfSection* section, const char* name, int always);

/// Writes the body of a section (header, values, lists, booleans, subsections).
void writeInfSection(InfSection* section, FILE* stream, int mode);
/// Writes the document to path (replacing the file as a whole; a new file gets
/// fileMode, and the file never gets more than modeCeiling) or to standard
/// output for NULL. 0 written, -1 not written. A document holding a line break
/// in a name or text cannot be read back as written: it is refused (logged
/// with the key) and nothing is written.
int writeInfFile(InfSection* section, const char* path, unsigned fileMode = 0644, unsigned modeCeiling = 0777);
