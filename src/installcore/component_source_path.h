// Where a component's own files lie in the package.
#pragma once

#include <string>

class Product;

/// The package's source directory + "/" + the component's "SourcePath" (the package's
/// source directory alone without one).
std::string componentSourcePath(const Product& product, const char* packageDirectory);
