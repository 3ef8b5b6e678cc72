// The hook fields the extractor may use, taken from the caller's record by its stated length.
#pragma once

#include "installcore/unzip_hooks.h"

/// The callbacks of one run; each is NULL when the caller did not give it.
struct TakenHooks {
    decltype(UnzipHooks::messagePrinter) messagePrinter = nullptr;
    decltype(UnzipHooks::userFunction) userFunction = nullptr;
    decltype(UnzipHooks::fileBegin) fileBegin = nullptr;
    decltype(UnzipHooks::fileEnd) fileEnd = nullptr;
    decltype(UnzipHooks::unzipEnd) unzipEnd = nullptr;
    decltype(UnzipHooks::signalHook) signalHook = nullptr;
    void* userData = nullptr;
};

/// A field counts only when structLength covers it whole (offset plus size).
/// A NULL record gives no hooks.
TakenHooks takeHooks(const UnzipHooks* hooks);
