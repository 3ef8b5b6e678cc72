// A hash of texts keyed per process, so that whoever writes the texts cannot
// choose many that share one value.
#pragma once

#include <cstdint>

/// SipHash-2-4 of the text's bytes under a key drawn at random once per process.
uint64_t keyedTextHash(const char* text);
