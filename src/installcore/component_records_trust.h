// Whether a user other than root and the running user could have changed a component's records.
#pragma once

#include <string>

class Product;

/// Why another user could have changed the component's records below the server root's setup
/// directory (its description and its file log), as openTrustedFile judges them; empty when
/// none could. What is missing or no regular file is left to the reading of the records.
std::string recordsOthersCouldChange(const char* serverRoot, const Product& component);
