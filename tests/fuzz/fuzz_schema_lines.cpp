// Feeds arbitrary bytes to the schema definition reader and converts every definition.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "directory/schema_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input is skipped because fmemopen may refuse a size of zero.
    if (size == 0) {
        return 0;
    }
    FILE* input = fmemopen(const_cast<uint8_t*>(data), size, "r");
    FILE* messages = fopen("/dev/null", "w");
    if (input != nullptr && messages != nullptr) {
        SchemaFileReader reader(input, messages);
        SchemaDefinition definition;
        // The loop body is empty because next() does the work; any result other than 1 ends the
        // reading.
        while (reader.next(definition) == 1) {
        }
    }
    // The reader's scope has ended by now, so the streams it was given are closed only after it is
    // destroyed.
    if (input != nullptr) {
        fclose(input);
    }
    if (messages != nullptr) {
        fclose(messages);
    }
    return 0;
}
