// Feeds arbitrary bytes to the LDIF reader and walks every record.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "directory/ldif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    LdifReader reader(fmemopen(const_cast<uint8_t*>(data), size, "r"));
    while (reader.nextRecord() == 0) {
        for (const LdifRecord::Attribute& attribute : reader.record().attributes()) {
            reader.record().find(attribute.name);
        }
    }
    return 0;
}
