// InstallInfo: an .inf document, or a view of one of its sections.
#pragma once

#include "foundation/inf_section.h"
#include "foundation/vr_string.h"

/// Values, booleans, lists and one level of named sections, names compared
/// without regard to case. A view (from section() or getOrCreateSection())
/// shares the viewed section and must not outlive its document.
class InstallInfo {
public:
    InstallInfo();
    explicit InstallInfo(const char* path);
    InstallInfo(const InstallInfo& other);
    ~InstallInfo();
    InstallInfo& operator=(const InstallInfo& other);

    void clear();
    /// Reads the document at path (see parseInfFile), at most limit bytes of it.
    void load(const char* path, size_t limit = INF_FILE_LIMIT);
    void setName(const char* text);
    const VRString& name() const { return name_; }
    const char* fileName() const { return fileName_; }
    int mode() const { return mode_; }
    void setMode(int mode);

    const char* header() const;
    void stampHeader();
    int isEmpty() const;

    int valueCount() const;
    int listCount() const;
    int sectionCount() const;
    const char* valueNameAt(int index) const;
    const char* listNameAt(int index) const;

    const char* getValue(const char* name) const;
    void setValue(const char* name, const char* text);
    void setValue(const char* name, long number);
    void setValue(const char* name, int number);
    void setValue(const char* name, unsigned long number);
    void setValue(const char* name, unsigned int number);
    void setValue(const char* name, const VRString& text);
    void removeValue(const char* name);
    void renameKey(const char* oldName, const char* newName);

    int listSize(const char* name);
    /// A new NULL-terminated array of copies (free with freeList); NULL when missing or empty.
    char** getList(const char* name);
    static void freeList(char** list);
    const char* listItem(const char* name, int index);
    int listContains(const char* name, const char* item);
    int hasList(const char* name) const;
    void addListItem(const char* name, const char* item);
    void addListItem(const char* name, const VRString& item);
    void addListItems(const char* name, char** items);
    void removeListItem(const char* name, const char* item);
    void removeList(const char* name);

    /// New views; the caller deletes them.
    InstallInfo* section(int index) const;
    InstallInfo* section(const char* name) const;
    InstallInfo* getOrCreateSection(const char* name);
    void setSectionValue(const char* section, const char* name, const char* value);
    void setSectionValue(const char* section, const char* name, const VRString& value);
    void setSectionValue(const char* section, const char* name, long value);
    void addSectionListItem(const char* section, const char* name, const char* item);
    void addSectionListItem(const char* section, const char* name, const VRString& item);
    void addSectionListItems(const char* section, const char* name, char** items);
    void merge(const char* name, InstallInfo* other);

    void toUTF8(const char* name);
    void toUTF8IfNeeded(const char* name);

    /// 0 written, -1 not written. A NULL path writes to standard output.
    int save();
    int save(const char* path);
    /// As save(path), but the file gets at most the given permission bits
    /// from its first byte (answers files hold passwords: 0600).
    int save(const char* path, unsigned fileMode);

    /// Current UTC time as "%Y%m%d%H%M%SZ"; returns the length written.
    static int utcTimestamp(char* buffer, int size);

    /// The section tree, for the C-level operations.
    InfSection* root() const { return root_; }

private:
    InstallInfo(InfSection* viewed, const char* name);
    void readFile(const char* path, size_t limit = INF_FILE_LIMIT);
    void dropContent();

    int ownsData_ = 1;
    InfSection* root_ = nullptr;
    VRString name_;
    char* fileName_ = nullptr;
    int mode_ = 0;
};
