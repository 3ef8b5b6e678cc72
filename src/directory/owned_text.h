// An owner for the allocated texts that the library's functions hand out.
#pragma once

#include <cstdlib>
#include <memory>

struct FreeOwnedText {
    void operator()(char* text) const { std::free(text); }
};

/// A text allocated with malloc (as freeString frees them), freed when the owner goes.
using OwnedText = std::unique_ptr<char, FreeOwnedText>;
