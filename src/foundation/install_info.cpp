/*
 * Wraps an InfSection tree in an object that either owns the tree or is a view of a section inside
 * another document. Edits go straight to the shared section, so a change made through a view shows
 * up in the document at once. To keep such views valid, assignment, clearing and reading through a
 * view exchange the content of the section and leave its address alone. List operations first turn
 * a plain value of that name into a list. The mode is held twice, in the object for reading and in
 * the section for writing.
 */
#include "foundation/install_info.h"

#include "foundation/utc_timestamp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

char* copyPath(const char* path) {
    return path ? strdup(path) : nullptr;
}

/// Exchanges everything but the mode, so views of `into` stay valid.
void swapContent(InfSection& a, InfSection& b) {
    std::swap(a.header, b.header);
    std::swap(a.valueNames, b.valueNames);
    std::swap(a.valueTexts, b.valueTexts);
    std::swap(a.boolNames, b.boolNames);
    std::swap(a.boolValues, b.boolValues);
    std::swap(a.lists, b.lists);
    std::swap(a.sections, b.sections);
    // The indexes hold views of the entries' names and their positions, so they must move together
    // with the arrays. A content field added to InfSection has to be exchanged here too.
    std::swap(a.valueIndex, b.valueIndex);
    std::swap(a.boolIndex, b.boolIndex);
    std::swap(a.listIndex, b.listIndex);
    std::swap(a.sectionIndex, b.sectionIndex);
}

/// Runs action on a view of the named section, made when missing; nothing for a NULL name.
template <typename Action>
void inSection(InstallInfo& document, const char* section, Action action) {
    if (section) {
        // Deleting the view leaves the section in place, because a view does not own its data.
        std::unique_ptr<InstallInfo> view(document.getOrCreateSection(section));
        action(*view);
    }
}

// The caller owns the copy. Callers do not rely on its mode: the copy constructor sets it
// afterwards, and the others swap the content out, which leaves the mode behind.
InfSection* deepCopy(InfSection* source) {
    InfSection* copy = new InfSection;
    infCopy(copy, source);
    return copy;
}

}  // namespace

InstallInfo::InstallInfo() : root_(new InfSection) {}

// root_ is still null and mode_ still 0 here, so readFile parses in blank mode and adopts the
// parsed section directly.
InstallInfo::InstallInfo(const char* path) {
    readFile(path);
}

// A copy owns its own tree even when other is a view, since ownsData_ keeps its default of 1.
InstallInfo::InstallInfo(const InstallInfo& other)
    : root_(deepCopy(other.root_)), name_(other.name_), fileName_(copyPath(other.fileName_)), mode_(other.mode_) {
    root_->mode = other.root_->mode;
}

InstallInfo::InstallInfo(InfSection* viewed, const char* name)
    : ownsData_(0), root_(viewed), name_(name), mode_(viewed->mode) {}

// fileName_ is a private copy even in a view, so it is freed in both cases; the tree is freed by
// its owner alone.
InstallInfo::~InstallInfo() {
    if (ownsData_) {
        freeInfSection(root_);
    }
    free(fileName_);
}

// The target keeps its own mode and loses its file name, so a later save() without a path writes
// to standard output.
InstallInfo& InstallInfo::operator=(const InstallInfo& other) {
    if (this == &other) {
        return *this;
    }
    // Copy before dropping: other may be a view into this document.
    InfSection* copy = deepCopy(other.root_);
    swapContent(*root_, *copy);
    freeInfSection(copy);
    free(fileName_);
    fileName_ = nullptr;
    name_ = other.name_;
    return *this;
}

// The local section takes over the old content and releases it on return. For a view this empties
// the section inside its document but does not remove it.
void InstallInfo::dropContent() {
    InfSection empty;
    swapContent(*root_, empty);
    free(fileName_);
    fileName_ = nullptr;
}

void InstallInfo::clear() {
    dropContent();
    name_ = static_cast<const char*>(nullptr);
    setMode(INF_MODE_BLANK);
}

// fileName_ must be null on entry, because it is overwritten without being freed: the constructor
// starts with null and load clears it first.
void InstallInfo::readFile(const char* path, size_t limit) {
    InfSection* read = parseInfFile(path, mode_, limit);
    if (ownsData_ && root_) {
        freeInfSection(root_);
    }
    if (ownsData_ || !root_) {
        root_ = read;
    } else {
        // The enclosing document still points at the viewed section, so the section must stay and
        // only its content is exchanged.
        swapContent(*root_, *read);
        freeInfSection(read);
    }
    fileName_ = copyPath(path);
}

void InstallInfo::load(const char* path, size_t limit) {
    // clear() resets the mode to blank, but the file has to be parsed in the mode set before: a
    // document in mode 1 would otherwise be read in mode 0.
    int mode = mode_;
    clear();
    setMode(mode);
    readFile(path, limit);
}

void InstallInfo::setName(const char* text) {
    name_ = text;
}

// readFile parses by mode_ while writeInfFile goes by the mode of the section, so both are set
// together. Another view of the same section keeps the mode_ it was created with.
void InstallInfo::setMode(int mode) {
    mode_ = mode;
    infSetMode(root_, mode);
}

const char* InstallInfo::header() const {
    return infGetHeader(root_);
}

void InstallInfo::stampHeader() {
    char stamp[32];
    utcTimestamp(stamp, sizeof stamp);
    infSetHeader(root_, stamp);
}

// A header alone makes the document non-empty; the name and file name do not count.
int InstallInfo::isEmpty() const {
    return !root_->header && root_->valueNames.empty() && root_->boolNames.empty() && root_->lists.empty() &&
           root_->sections.empty();
}

int InstallInfo::valueCount() const {
    return static_cast<int>(root_->valueNames.size());
}

int InstallInfo::listCount() const {
    return static_cast<int>(root_->lists.size());
}

int InstallInfo::sectionCount() const {
    return static_cast<int>(root_->sections.size());
}

const char* InstallInfo::valueNameAt(int index) const {
    if (index < 0 || index >= valueCount()) {
        return nullptr;
    }
    return root_->valueNames[static_cast<size_t>(index)];
}

const char* InstallInfo::listNameAt(int index) const {
    if (index < 0 || index >= listCount()) {
        return nullptr;
    }
    return root_->lists[static_cast<size_t>(index)]->name;
}

const char* InstallInfo::getValue(const char* name) const {
    return infGetValue(root_, name);
}

// A null text leaves an existing value untouched; it does not remove it.
void InstallInfo::setValue(const char* name, const char* text) {
    if (name && text) {
        infSetValue(root_, name, text);
    }
}

void InstallInfo::setValue(const char* name, long number) {
    // The longest 64-bit number, -9223372036854775808, takes 20 characters and the terminator, so
    // 32 bytes are enough.
    char text[32];
    snprintf(text, sizeof text, "%ld", number);
    setValue(name, text);
}

void InstallInfo::setValue(const char* name, int number) {
    setValue(name, static_cast<long>(number));
}

void InstallInfo::setValue(const char* name, unsigned long number) {
    char text[32];
    snprintf(text, sizeof text, "%lu", number);
    setValue(name, text);
}

// Widening to unsigned long keeps large numbers positive: 4294967295 is stored as such and not as
// -1.
void InstallInfo::setValue(const char* name, unsigned int number) {
    setValue(name, static_cast<unsigned long>(number));
}

void InstallInfo::setValue(const char* name, const VRString& text) {
    setValue(name, text.data());
}

void InstallInfo::removeValue(const char* name) {
    infRemoveValue(root_, name);
}

void InstallInfo::renameKey(const char* oldName, const char* newName) {
    infRenameKey(root_, oldName, newName);
}

// A missing list is reported by infGetList as -1 and counts as 0 here.
int InstallInfo::listSize(const char* name) {
    infValueToList(root_, name);
    int count = infGetList(root_, name, nullptr);
    return count < 0 ? 0 : count;
}

char** InstallInfo::getList(const char* name) {
    infValueToList(root_, name);
    char** items = nullptr;
    int count = infGetList(root_, name, &items);
    if (count <= 0) {
        return nullptr;
    }
    // One slot more than the count holds the terminator: three items take four pointers, with
    // copy[3] null. freeList relies on it to find the end.
    char** copy = static_cast<char**>(malloc(sizeof(char*) * static_cast<size_t>(count + 1)));
    for (int i = 0; i < count; ++i) {
        copy[i] = strdup(items[i]);
    }
    copy[count] = nullptr;
    return copy;
}

void InstallInfo::freeList(char** list) {
    if (!list) {
        return;
    }
    for (char** item = list; *item; ++item) {
        free(*item);
    }
    free(list);
}

const char* InstallInfo::listItem(const char* name, int index) {
    infValueToList(root_, name);
    char** items = nullptr;
    int count = infGetList(root_, name, &items);
    // For a missing list the count is -1, so no index passes the test and the null items pointer
    // is not read.
    return index >= 0 && index < count ? items[index] : nullptr;
}

int InstallInfo::listContains(const char* name, const char* item) {
    if (!name || !item) {
        return 0;
    }
    infValueToList(root_, name);
    return infListContains(root_, name, item) == 1;
}

// Unlike listSize, this does not convert a value first, so a name stored as a plain value is not
// reported as a list. An empty list gives 0 as well.
int InstallInfo::hasList(const char* name) const {
    return infGetList(root_, name, nullptr) > 0;
}

// An empty name is refused like a null one, while an empty item is accepted.
void InstallInfo::addListItem(const char* name, const char* item) {
    if (!name || !*name || !item) {
        return;
    }
    infValueToList(root_, name);
    infAddToList(root_, name, item);
}

void InstallInfo::addListItem(const char* name, const VRString& item) {
    addListItem(name, item.data());
}

void InstallInfo::addListItems(const char* name, char** items) {
    // A null array adds nothing, so the result of getList can be passed on unchecked.
    for (char** item = items; item && *item; ++item) {
        addListItem(name, *item);
    }
}

void InstallInfo::removeListItem(const char* name, const char* item) {
    infValueToList(root_, name);
    infRemoveListItem(root_, name, item);
}

void InstallInfo::removeList(const char* name) {
    infValueToList(root_, name);
    infRemoveList(root_, name);
}

InstallInfo* InstallInfo::section(int index) const {
    InfSection* found = infSectionAt(root_, index);
    return found ? new InstallInfo(found, infSectionNameAt(root_, index)) : nullptr;
}

// The view takes the caller's spelling of the name, which may differ in case from the stored one;
// the overload by index uses the stored name.
InstallInfo* InstallInfo::section(const char* name) const {
    InfSection* found = infFindSection(root_, name);
    return found ? new InstallInfo(found, name) : nullptr;
}

// Null comes back for a null name only; otherwise the caller gets a new view to delete, even when
// the section already existed.
InstallInfo* InstallInfo::getOrCreateSection(const char* name) {
    if (!name) {
        return nullptr;
    }
    InfSection* found = infFindSection(root_, name);
    if (!found) {
        found = infAddSection(root_, name);
    }
    return new InstallInfo(found, name);
}

void InstallInfo::setSectionValue(const char* section, const char* name, const char* value) {
    // The section is created before setValue looks at its arguments, so a null value still leaves
    // an empty section behind.
    inSection(*this, section, [&](InstallInfo& view) { view.setValue(name, value); });
}

void InstallInfo::setSectionValue(const char* section, const char* name, const VRString& value) {
    setSectionValue(section, name, value.data());
}

void InstallInfo::setSectionValue(const char* section, const char* name, long value) {
    char text[32];
    snprintf(text, sizeof text, "%ld", value);
    setSectionValue(section, name, text);
}

void InstallInfo::addSectionListItem(const char* section, const char* name, const char* item) {
    inSection(*this, section, [&](InstallInfo& view) { view.addListItem(name, item); });
}

void InstallInfo::addSectionListItem(const char* section, const char* name, const VRString& item) {
    addSectionListItem(section, name, item.data());
}

void InstallInfo::addSectionListItems(const char* section, const char* name, char** items) {
    inSection(*this, section, [&](InstallInfo& view) { view.addListItems(name, items); });
}

// With a name, the section of that name is replaced as a whole by a copy of other. Without one,
// the values and lists of other are added to this document; its header, booleans and subsections
// are not carried over.
void InstallInfo::merge(const char* name, InstallInfo* other) {
    if (!other) {
        return;
    }
    if (name) {
        // Copy first: other may be the very section that is replaced.
        InfSection* copy = deepCopy(other->root_);
        infRemoveSection(root_, name);
        InfSection* added = infAddSection(root_, name);
        swapContent(*added, *copy);
        freeInfSection(copy);
        return;
    }
    // Merging a document into itself would add items to the very list being walked.
    if (other == this) {
        return;
    }
    for (int i = 0; i < other->valueCount(); ++i) {
        const char* valueName = other->valueNameAt(i);
        setValue(valueName, other->getValue(valueName));
    }
    for (int i = 0; i < other->listCount(); ++i) {
        const char* listName = other->listNameAt(i);
        // Called for its conversion step, not its count; it must run before the list is looked up,
        // so that the loop sees the items in their final place.
        other->listSize(listName);
        InfList* list = infFindList(other->root_, listName);
        for (char* item : list->items) {
            addListItem(listName, item);
        }
    }
}

void InstallInfo::toUTF8(const char* name) {
    infToUTF8(root_, name, 1);
}

void InstallInfo::toUTF8IfNeeded(const char* name) {
    infToUTF8(root_, name, 0);
}

// A document without a file name, such as a new or cleared one, goes to standard output.
int InstallInfo::save() {
    return save(fileName_);
}

// The path is used for this one write; fileName_ stays as it is.
int InstallInfo::save(const char* path) {
    return root_ ? writeInfFile(root_, path) : -1;
}

int InstallInfo::save(const char* path, unsigned fileMode) {
    // fileMode is passed twice, as the mode of a new file and as the ceiling: with 0600, replacing
    // a file that had 0644 leaves at most 0600.
    return root_ ? writeInfFile(root_, path, fileMode, fileMode) : -1;
}

int InstallInfo::utcTimestamp(char* buffer, int size) {
    // The leading :: selects the free function; without it the method would call itself.
    return ::utcTimestamp(buffer, size);
}
