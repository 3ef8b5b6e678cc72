/*
 * Copies from the caller's hook structure only the fields that lie wholly within its stated
 * length, leaving the others at their defaults, so a shorter structure is never read past its end.
 */
#include "installcore/unzip_hook_fields.h"

#include <cstddef>

// An 8-byte field at offset 16 needs a structLength of at least 24.
#define TAKE_FIELD(name)                                                                \
    if (hooks->structLength >= offsetof(UnzipHooks, name) + sizeof(hooks->name)) {      \
        taken.name = hooks->name;                                                        \
    }

TakenHooks takeHooks(const UnzipHooks* hooks) {
    TakenHooks taken;
    if (!hooks) {
        return taken;
    }
    TAKE_FIELD(messagePrinter)
    TAKE_FIELD(userFunction)
    TAKE_FIELD(fileBegin)
    TAKE_FIELD(fileEnd)
    TAKE_FIELD(unzipEnd)
    TAKE_FIELD(signalHook)
    TAKE_FIELD(userData)
    return taken;
}

#undef TAKE_FIELD
