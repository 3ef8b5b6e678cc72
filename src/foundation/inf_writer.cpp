// The .inf writer.
#include <cstdio>
#include <cstring>

#include "foundation/atomic_file.h"
#include "foundation/inf_section.h"
#include "foundation/install_log.h"

namespace {

// In blank mode the separator tells the three kinds of entry apart: spaces for a value, a colon
// for a list, a question mark for a boolean. Each of the other two modes uses one separator for
// all three.
const char* valueSeparator(int mode) {
    return mode == INF_MODE_EQUALS ? "=   " : mode == INF_MODE_COLON ? ":   " : "   ";
}

const char* listSeparator(int mode) {
    return mode == INF_MODE_EQUALS ? "=   " : ":   ";
}

const char* boolSeparator(int mode) {
    return mode == INF_MODE_EQUALS ? "=   " : mode == INF_MODE_COLON ? ":   " : "?   ";
}

void writeLine(FILE* stream, const char* name, const char* separator, const char* text) {
    fputs(name, stream);
    fputs(separator, stream);
    fputs(text, stream);
    fputc('\n', stream);
}

}  // namespace

// Entries are written before the subsections, since lines after a [name] line belong to that
// section. Nested subsections follow depth first, all in the mode passed in rather than their own.
void writeInfSection(InfSection* section, FILE* stream, int mode) {
    if (!section || !stream) {
        return;
    }
    if (section->header) {
        fprintf(stream, "[%s]\n", section->header);
    }
    for (size_t i = 0; i < section->valueNames.size(); ++i) {
        writeLine(stream, section->valueNames[i], valueSeparator(mode), section->valueTexts[i]);
    }
    for (auto& list : section->lists) {
        fputs(list->name, stream);
        fputs(listSeparator(mode), stream);
        for (size_t i = 0; i < list->items.size(); ++i) {
            // The comma goes before each item but the first: a and b become a,b, and an empty list
            // leaves just its name and separator.
            if (i) {
                fputc(',', stream);
            }
            fputs(list->items[i], stream);
        }
        fputc('\n', stream);
    }
    for (size_t i = 0; i < section->boolNames.size(); ++i) {
        writeLine(stream, section->boolNames[i], boolSeparator(mode), section->boolValues[i] ? "true" : "false");
    }
    for (InfSubsection& sub : section->sections) {
        fprintf(stream, "\n[%s]\n", sub.name);
        writeInfSection(sub.section, stream, mode);
    }
}

namespace {

// A null text counts as having no break, which lets an unset header pass.
bool holdsLineBreak(const char* text) {
    return text && strpbrk(text, "\r\n");
}

/// The first key (or section name) whose name or text holds a line break: read
/// back, it would end its line and start keys or sections of its own.
const char* keyWithLineBreak(InfSection* section) {
    if (holdsLineBreak(section->header)) {
        return section->header;
    }
    for (size_t i = 0; i < section->valueNames.size(); ++i) {
        if (holdsLineBreak(section->valueNames[i]) || holdsLineBreak(section->valueTexts[i])) {
            return section->valueNames[i];
        }
    }
    for (auto& list : section->lists) {
        if (holdsLineBreak(list->name)) {
            return list->name;
        }
        // An item has no key of its own, so a bad one is reported under its list's name.
        for (const char* item : list->items) {
            if (holdsLineBreak(item)) {
                return list->name;
            }
        }
    }
    // Checking the names is enough here, because the writer itself turns boolean values into true
    // or false.
    for (const char* name : section->boolNames) {
        if (holdsLineBreak(name)) {
            return name;
        }
    }
    for (InfSubsection& sub : section->sections) {
        if (holdsLineBreak(sub.name)) {
            return sub.name;
        }
        if (const char* key = keyWithLineBreak(sub.section)) {
            return key;
        }
    }
    return nullptr;
}

// The [General] line belongs to the document root alone: subsections go through writeInfSection,
// which does not add it. Lists or booleans without a value do not bring it in either.
void writeDocument(InfSection* section, FILE* stream) {
    if (section->mode == INF_MODE_EQUALS && !section->valueNames.empty()) {
        fputs("[General]\n", stream);
    }
    writeInfSection(section, stream, section->mode);
}

}  // namespace

int writeInfFile(InfSection* section, const char* path, unsigned fileMode, unsigned modeCeiling) {
    if (!section) {
        return -1;
    }
    // This check comes before the file is opened, so a refused document leaves an existing file as
    // it was.
    if (const char* key = keyWithLineBreak(section)) {
        setupLog(FATAL, nullptr, "The value of %s holds a line break: %s is not written", key,
                 path ? path : "the document");
        return -1;
    }
    if (!path) {
        writeDocument(section, stdout);
        fflush(stdout);
        return 0;
    }
    AtomicFile file(path, static_cast<mode_t>(fileMode), static_cast<mode_t>(modeCeiling));
    if (!file.stream()) {
        return -1;
    }
    writeDocument(section, file.stream());
    return file.commit();
}
