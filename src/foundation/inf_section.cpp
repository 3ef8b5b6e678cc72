/*
 * Holds the .inf document in memory as a tree of sections, with values, booleans, lists and
 * subsections kept in the order they were added. Names and texts are heap copies owned by the tree
 * and released with it. Beside each of these sequences stands an InfNameIndex, a hash table from a
 * name, ASCII case ignored, to its first and last position. Appending extends sequence and index
 * together, whereas removing or renaming an entry has to rebuild the index before the next lookup.
 * Duplicate names are allowed: most lookups answer the first, infFindSection the last.
 */
#include "foundation/inf_section.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/library_memory.h"

// Records that name stands at position. Positions must come in rising order, since the first one
// seen is kept as first and the latest as last: a name at 0, 3 and 5 ends with first 0 and last 5,
// and 3 cannot be reached through the index.
void InfNameIndex::add(std::string_view name, int position) {
    // Keeps at least half the slots free, which is what ends the probe loops. With 16 slots and 8
    // names in use, 9 * 2 exceeds 16 and the table doubles.
    if ((used_ + 1) * 2 > slots_.size()) {
        grow();
    }
    size_t hash = AsciiCaseHash()(name);
    if (Slot* existing = const_cast<Slot*>(find(name, hash))) {
        existing->last = position;
        return;
    }
    // The mask works as a remainder because the size is a power of two: with 16 slots, hash 35
    // starts at 35 & 15 = 3. Taken slots send the search to the next one, wrapping at the end.
    size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].first >= 0) {
        at = (at + 1) & mask;
    }
    slots_[at] = Slot{hash, name, position, position};
    ++used_;
}

const InfNameIndex::Slot* InfNameIndex::find(std::string_view name, size_t hash) const {
    // Without slots the mask below would wrap around to the largest size_t.
    if (slots_.empty()) {
        return nullptr;
    }
    size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask; slots_[at].first >= 0; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.hash == hash && asciiEqualsIgnoreCase(slot.name, name)) {
            return &slot;
        }
    }
    return nullptr;
}

// Doubles the table, or starts it at 16 slots, and places the old slots anew by their stored
// hashes. No names need comparing, because each stands in the table once.
void InfNameIndex::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{0, {}, -1, -1});
    size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.first < 0) {
            continue;
        }
        size_t at = slot.hash & mask;
        while (slots_[at].first >= 0) {
            at = (at + 1) & mask;
        }
        slots_[at] = slot;
    }
}

int InfNameIndex::first(std::string_view name) const {
    const Slot* slot = find(name, AsciiCaseHash()(name));
    return slot ? slot->first : -1;
}

int InfNameIndex::last(std::string_view name) const {
    const Slot* slot = find(name, AsciiCaseHash()(name));
    return slot ? slot->last : -1;
}

void InfNameIndex::clear() {
    slots_.clear();
    used_ = 0;
}

namespace {

// Turns NULL into an empty text, so stored names and texts need no NULL checks.
char* copyText(const char* text) {
    return ::copyText(std::string_view(text ? text : ""));
}

bool hasName(const char* name) {
    return name && *name;
}

/// Positions shift when an entry is removed or renamed: index again.
template <typename NameOf>
void reindex(InfNameIndex& index, size_t count, NameOf nameOf) {
    index.clear();
    for (size_t i = 0; i < count; ++i) {
        index.add(nameOf(i), static_cast<int>(i));
    }
}

void reindexValues(InfSection* s) {
    reindex(s->valueIndex, s->valueNames.size(), [s](size_t i) { return s->valueNames[i]; });
}

void reindexBools(InfSection* s) {
    reindex(s->boolIndex, s->boolNames.size(), [s](size_t i) { return s->boolNames[i]; });
}

void reindexLists(InfSection* s) {
    reindex(s->listIndex, s->lists.size(), [s](size_t i) { return s->lists[i]->name; });
}

void reindexSections(InfSection* s) {
    reindex(s->sectionIndex, s->sections.size(), [s](size_t i) { return s->sections[i].name; });
}

void reindexItems(InfList* list) {
    reindex(list->itemIndex, list->items.size(), [list](size_t i) { return list->items[i]; });
}

// Appends without looking for a duplicate; infAddToList checks first, while infCopy copies items
// as they are.
void appendItem(InfList* list, const char* item) {
    char* copy = copyText(item);
    list->items.push_back(copy);
    list->itemIndex.add(copy, static_cast<int>(list->items.size() - 1));
}

void appendList(InfSection* s, const char* name) {
    auto list = std::make_unique<InfList>();
    list->name = copyText(name);
    // The size before the push is the new list's position.
    s->listIndex.add(list->name, static_cast<int>(s->lists.size()));
    s->lists.push_back(std::move(list));
}

void replaceText(char*& slot, const char* text) {
    if (slot == text) {
        return;
    }
    char* copy = copyText(text);  // before the old text goes: text may point into it
    free(slot);
    slot = copy;
}

// Without always, a text of plain ASCII is left alone, being valid UTF-8 already. When the
// conversion yields nothing, the old text stays.
void convertText(char*& slot, int always) {
    if (!always && !hasHighBitByte(slot)) {
        return;
    }
    char* converted = localToUTF8(slot, always);
    if (converted) {
        free(slot);
        slot = converted;
    }
}

}  // namespace

InfList::~InfList() {
    free(name);
    for (char* item : items) {
        free(item);
    }
}

// Deleting a subsection runs this destructor on it, so a whole tree goes from its root. The lists
// free themselves through their owning pointers.
InfSection::~InfSection() {
    free(header);
    for (size_t i = 0; i < valueNames.size(); ++i) {
        free(valueNames[i]);
        free(valueTexts[i]);
    }
    for (char* name : boolNames) {
        free(name);
    }
    for (InfSubsection& sub : sections) {
        free(sub.name);
        delete sub.section;
    }
}

void freeInfSection(InfSection* section) {
    delete section;
}

// The text still belongs to the section: setting, converting or removing the value ends its life,
// so callers must copy what they want to keep.
char* infGetValue(InfSection* s, const char* name) {
    if (!s || !name) {
        return nullptr;
    }
    int at = s->valueIndex.first(name);
    return at < 0 ? nullptr : s->valueTexts[static_cast<size_t>(at)];
}

const char* infGetHeader(InfSection* s) {
    return s ? s->header : nullptr;
}

void infSetHeader(InfSection* s, const char* text) {
    if (!s) {
        return;
    }
    // Handled apart because replaceText would store an empty text for NULL, and an empty header
    // still counts as a stamp for InfReader.
    if (!text) {
        free(s->header);
        s->header = nullptr;
        return;
    }
    replaceText(s->header, text);
}

// Adds an entry even when the name exists; infGetValue then still answers the earlier one. Names
// and texts are parallel vectors, so both must grow by one here.
void infAppendValue(InfSection* s, std::string_view name, std::string_view text) {
    if (!s || name.empty()) {
        return;
    }
    char* copy = copyText(name);
    s->valueNames.push_back(copy);
    s->valueTexts.push_back(copyText(text));
    // The index gets the section's own copy of the name, which lives as long as the entry, not the
    // caller's text.
    s->valueIndex.add(copy, static_cast<int>(s->valueNames.size() - 1));
}

void infAppendValue(InfSection* s, const char* name, const char* text) {
    if (name) {
        infAppendValue(s, std::string_view(name), std::string_view(text ? text : ""));
    }
}

// Changes the first entry of that name, the one infGetValue reads; later duplicates keep their
// texts.
void infSetValue(InfSection* s, const char* name, const char* text) {
    if (!s || !hasName(name)) {
        return;
    }
    int at = s->valueIndex.first(name);
    if (at < 0) {
        infAppendValue(s, name, text);
    } else {
        replaceText(s->valueTexts[static_cast<size_t>(at)], text);
    }
}

void infAppendBool(InfSection* s, const char* name, const char* text) {
    if (!s || !hasName(name)) {
        return;
    }
    char* copy = copyText(name);
    s->boolNames.push_back(copy);
    s->boolValues.push_back(asciiEqualsIgnoreCase(text, "true") ? 1 : 0);
    s->boolIndex.add(copy, static_cast<int>(s->boolNames.size() - 1));
}

void infSetBool(InfSection* s, const char* name, const char* text) {
    if (!s || !hasName(name)) {
        return;
    }
    bool isTrue = asciiEqualsIgnoreCase(text, "true");
    // Stricter than infAppendBool: "yes" changes nothing here but would be appended there as 0.
    if (!isTrue && !asciiEqualsIgnoreCase(text, "false")) {
        return;
    }
    int at = s->boolIndex.first(name);
    if (at < 0) {
        infAppendBool(s, name, text);
    } else {
        s->boolValues[static_cast<size_t>(at)] = isTrue ? 1 : 0;
    }
}

InfList* infFindList(InfSection* s, const char* name) {
    if (!s || !name) {
        return nullptr;
    }
    int at = s->listIndex.first(name);
    return at < 0 ? nullptr : s->lists[static_cast<size_t>(at)].get();
}

int infListContains(InfSection* s, const char* name, const char* item) {
    if (!s || !name) {
        return -1;
    }
    // Without an item the question is about the boolean of that name, so the answer is its value,
    // with -1 for an unknown name as for lists.
    if (!item) {
        int at = s->boolIndex.first(name);
        return at < 0 ? -1 : s->boolValues[static_cast<size_t>(at)];
    }
    InfList* list = infFindList(s, name);
    if (!list) {
        return -1;
    }
    return list->itemIndex.first(item) >= 0 ? 1 : 0;
}

InfList* infGetOrCreateList(InfSection* s, const char* name) {
    if (!s || !hasName(name)) {
        return nullptr;
    }
    InfList* list = infFindList(s, name);
    if (!list) {
        appendList(s, name);
        list = s->lists.back().get();
    }
    return list;
}

void infAddToList(InfSection* s, const char* name, const char* item) {
    InfList* list = infGetOrCreateList(s, name);
    // Items are unique by this path, ASCII case ignored: after "Web", adding "web" changes
    // nothing.
    if (list && item && list->itemIndex.first(item) < 0) {
        appendItem(list, item);
    }
}

void infAddListItem(InfSection* s, const char* name, const char* item) {
    // infAddToList would create an empty list for a NULL item; here nothing is created.
    if (s && name && item) {
        infAddToList(s, name, item);
    }
}

// Hands out the list's own array, valid until the list next changes. Tell a missing list from an
// empty one by -1 against 0, since the pointer may be NULL for both.
int infGetList(InfSection* s, const char* name, char*** items) {
    InfList* list = infFindList(s, name);
    if (!list) {
        if (items) {
            *items = nullptr;
        }
        return -1;
    }
    if (items) {
        *items = list->items.data();
    }
    return static_cast<int>(list->items.size());
}

void infValueToList(InfSection* s, const char* name) {
    if (!s || !name) {
        return;
    }
    int at = s->valueIndex.first(name);
    if (at < 0) {
        return;
    }
    // The value goes, whatever it held; its tokens join the list of that name.
    const char* text = s->valueTexts[static_cast<size_t>(at)];
    const char* separators = ", ";
    // Runs of commas and blanks count as one separator: "a, b,,c" gives "a", "b" and "c". A value
    // without tokens creates no list but is still removed.
    for (const char* p = text + strspn(text, separators); *p; p += strspn(p, separators)) {
        size_t length = strcspn(p, separators);
        std::string token(p, length);
        infAddToList(s, name, token.c_str());
        p += length;
    }
    // Must come last, because p walks inside the value's own text.
    infRemoveValue(s, name);
}

// Removes the first entry of that name; a later duplicate then becomes the one lookups find.
void infRemoveValue(InfSection* s, const char* name) {
    if (!s || !name) {
        return;
    }
    int at = s->valueIndex.first(name);
    if (at < 0) {
        return;
    }
    free(s->valueNames[static_cast<size_t>(at)]);
    free(s->valueTexts[static_cast<size_t>(at)]);
    s->valueNames.erase(s->valueNames.begin() + at);
    s->valueTexts.erase(s->valueTexts.begin() + at);
    reindexValues(s);
}

void infRemoveList(InfSection* s, const char* name) {
    if (!s || !name) {
        return;
    }
    int at = s->listIndex.first(name);
    if (at >= 0) {
        // Destroys the list, so pointers from infFindList and infGetList to it end here.
        s->lists.erase(s->lists.begin() + at);
        reindexLists(s);
    }
}

// Takes the first section of that name with everything below it. When the name is repeated,
// infFindSection goes on answering the last one.
void infRemoveSection(InfSection* s, const char* name) {
    if (!s || !name) {
        return;
    }
    int at = s->sectionIndex.first(name);
    if (at < 0) {
        return;
    }
    InfSubsection& sub = s->sections[static_cast<size_t>(at)];
    free(sub.name);
    delete sub.section;
    s->sections.erase(s->sections.begin() + at);
    reindexSections(s);
}

void infRemoveListItem(InfSection* s, const char* name, const char* item) {
    InfList* list = infFindList(s, name);
    if (!list || !item) {
        return;
    }
    int at = list->itemIndex.first(item);
    if (at >= 0) {
        free(list->items[static_cast<size_t>(at)]);
        list->items.erase(list->items.begin() + at);
        reindexItems(list);
    }
}

// Looks among values, then booleans, and stops at the first match, renaming that single entry.
// Failing both, it renames every list and every subsection of the old name.
void infRenameKey(InfSection* s, const char* oldName, const char* newName) {
    if (!s || !oldName || !newName) {
        return;
    }
    int at = s->valueIndex.first(oldName);
    if (at >= 0) {
        replaceText(s->valueNames[static_cast<size_t>(at)], newName);
        reindexValues(s);
        return;
    }
    at = s->boolIndex.first(oldName);
    if (at >= 0) {
        replaceText(s->boolNames[static_cast<size_t>(at)], newName);
        reindexBools(s);
        return;
    }
    for (auto& list : s->lists) {
        if (asciiEqualsIgnoreCase(list->name, oldName)) {
            replaceText(list->name, newName);
        }
    }
    for (InfSubsection& sub : s->sections) {
        if (asciiEqualsIgnoreCase(sub.name, oldName)) {
            replaceText(sub.name, newName);
        }
    }
    reindexLists(s);
    reindexSections(s);
}

// The last one wins, so a repeated section hides the earlier ones, which infSectionAt still
// reaches.
InfSection* infFindSection(InfSection* s, const char* name) {
    if (!s || !name) {
        return nullptr;
    }
    int at = s->sectionIndex.last(name);
    return at < 0 ? nullptr : s->sections[static_cast<size_t>(at)].section;
}

// Positions follow the order of adding; the NULL past the end lets callers loop without a count.
InfSection* infSectionAt(InfSection* s, int index) {
    if (!s || index < 0 || static_cast<size_t>(index) >= s->sections.size()) {
        return nullptr;
    }
    return s->sections[static_cast<size_t>(index)].section;
}

const char* infSectionNameAt(InfSection* s, int index) {
    if (!s || index < 0 || static_cast<size_t>(index) >= s->sections.size()) {
        return nullptr;
    }
    return s->sections[static_cast<size_t>(index)].name;
}

InfSection* infAddSection(InfSection* s, const char* name) {
    if (!s || !name) {
        return nullptr;
    }
    // The section is allocated on its own, so the returned pointer stays valid while further
    // subsections are added.
    InfSubsection sub{copyText(name), new InfSection};
    s->sectionIndex.add(sub.name, static_cast<int>(s->sections.size()));
    s->sections.push_back(sub);
    return sub.section;
}

// Appends rather than merges: where both sides have a value of one name, infGetValue still answers
// the destination's, while a copied subsection becomes the one infFindSection finds. A header in
// the source replaces the destination's; the mode is not copied.
void infCopy(InfSection* destination, InfSection* source) {
    // Copying a section onto itself would append to the vectors being walked, and the loops would
    // not end.
    if (!destination || !source || destination == source) {
        return;
    }
    if (source->header) {
        infSetHeader(destination, source->header);
    }
    for (size_t i = 0; i < source->valueNames.size(); ++i) {
        infAppendValue(destination, source->valueNames[i], source->valueTexts[i]);
    }
    for (size_t i = 0; i < source->boolNames.size(); ++i) {
        infAppendBool(destination, source->boolNames[i], source->boolValues[i] ? "true" : "false");
    }
    for (auto& list : source->lists) {
        appendList(destination, list->name);
        // Taken from the end, since a search by name could find an older list of the destination.
        InfList* copy = destination->lists.back().get();
        for (char* item : list->items) {
            appendItem(copy, item);
        }
    }
    for (InfSubsection& sub : source->sections) {
        infCopy(infAddSection(destination, sub.name), sub.section);
    }
}

void infSetMode(InfSection* s, int mode) {
    if (s) {
        s->mode = mode;
    }
}

// With a name, converts its first value or, failing that, the items of its list; without one, the
// value texts and list items of the whole tree. Names, headers and booleans stay as they are.
void infToUTF8(InfSection* s, const char* name, int always) {
    if (!s) {
        return;
    }
    if (name) {
        int at = s->valueIndex.first(name);
        if (at >= 0) {
            convertText(s->valueTexts[static_cast<size_t>(at)], always);
            return;
        }
        if (InfList* list = infFindList(s, name)) {
            for (char*& item : list->items) {
                convertText(item, always);
            }
            // Items are indexed by their text, which has just changed; the value index holds names
            // and needs no rebuild.
            reindexItems(list);
        }
        return;
    }
    for (char*& text : s->valueTexts) {
        convertText(text, always);
    }
    for (auto& list : s->lists) {
        for (char*& item : list->items) {
            convertText(item, always);
        }
        reindexItems(list.get());
    }
    for (InfSubsection& sub : s->sections) {
        infToUTF8(sub.section, nullptr, always);
    }
}
