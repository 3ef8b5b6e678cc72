// Feeds arbitrary bytes to the .inf reader in every mode, converts a list,
// writes the result and reads that again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/inf_section.h"

namespace {

std::string written(InfSection* section, int mode) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    writeInfSection(section, stream, mode);
    fclose(stream);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int mode = 0; mode < 3; ++mode) {
        InfSection* first = parseInfText(reinterpret_cast<const char*>(data), size, mode);
        infValueToList(first, "Components");
        std::string text = written(first, mode);
        InfSection* second = parseInfText(text.data(), text.size(), mode);
        infGetValue(second, "Components");
        infFindSection(second, "General");
        freeInfSection(second);
        freeInfSection(first);
    }
    return 0;
}
