// Whether a user other than root and the running user could have changed a component's records,
// or the list of installed components that leads to them.
#pragma once

#include <string>

class Product;

/// Why another user could have changed the component's records below the server root's setup
/// directory (its description and its file log), as openTrustedFile judges them; empty when
/// none could. What is missing or no regular file is left to the reading of the records.
std::string recordsOthersCouldChange(const char* serverRoot, const Product& component);

/// Why another user could have changed the list of installed components (setup.inf in the
/// server root's setup directory) or a description it names other than the component's own
/// record (recordsOthersCouldChange judges that), as openTrustedFile judges them, or why a
/// record name taken from them (a description's path, a component's record or file log) could
/// lead out of the setup directory: an absolute name, or one with a ".." component. Empty when
/// none of that; a missing list or description is left to its reading.
std::string installedListOthersCouldChange(const char* serverRoot);
