// Copying the numbered files "File1" ... "File<Files>" of a Product into its destination.
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "foundation/copy_file.h"
#include "foundation/make_directories.h"
#include "installcore/product.h"

// Makes the destination, then copies the files in number order and sets each copy's mode to 0770.
// The first failure ends the run with -1, and the files copied before it stay in place.
int Product::installNumberedFiles() {
    const char* location = get("Location");
    const char* destination = get("Destination");
    if (!location || !destination || makeDirectories(destination, 0755) != MKDIRS_DONE) {
        return -1;
    }
    const char* files = get("Files");
    // A missing or non-numeric count is taken as 0, which still makes the destination and
    // succeeds.
    const long count = files ? strtol(files, nullptr, 10) : 0;
    for (long i = 1; i <= count; ++i) {
        const char* name = get(("File" + std::to_string(i)).c_str());
        // A gap in the numbering is an error, not the end of the list.
        if (!name) {
            return -1;
        }
        const std::string target = std::string(destination) + "/" + name;
        if (copyFile(target.c_str(), (std::string(location) + "/" + name).c_str()) != 0 ||
            chmod(target.c_str(), 0770) != 0) {
            return -1;
        }
    }
    return 0;
}
