// Marks the functions the plug-in exports with C linkage; everything else stays hidden.
#pragma once

#define DIGESTAUTH_EXPORT extern "C" __attribute__((visibility("default")))
