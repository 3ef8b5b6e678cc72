// The .inf writer.
#include <cstdio>

#include "foundation/atomic_file.h"
#include "foundation/inf_section.h"

namespace {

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

void writeDocument(InfSection* section, FILE* stream) {
    if (section->mode == INF_MODE_EQUALS && !section->valueNames.empty()) {
        fputs("[General]\n", stream);
    }
    writeInfSection(section, stream, section->mode);
}

}  // namespace

int writeInfFile(InfSection* section, const char* path, unsigned fileMode) {
    if (!section) {
        return -1;
    }
    if (!path) {
        writeDocument(section, stdout);
        fflush(stdout);
        return 0;
    }
    AtomicFile file(path, static_cast<mode_t>(fileMode));
    if (!file.stream()) {
        return -1;
    }
    writeDocument(section, file.stream());
    return file.commit();
}
