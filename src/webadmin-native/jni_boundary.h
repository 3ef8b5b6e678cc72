// The edge between the library's C++ and its callers, the JVM and C programs:
// nothing thrown below it crosses it (the JVM would end).
#pragma once

#include <cstdio>
#include <new>

/// Runs the body of the native function named method and returns what it returns.
/// When it throws instead (above all std::bad_alloc, when memory runs out), the
/// function answers failed, after a line naming it on standard error.
template <typename Result, typename Body>
Result answerNativeCall(const char* method, Result failed, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "%s: out of memory\n", method);
    } catch (...) {
        fprintf(stderr, "%s: failed\n", method);
    }
    return failed;
}

/// The same for a native function without a result.
template <typename Body>
void answerNativeCall(const char* method, Body&& body) noexcept {
    answerNativeCall(method, 0, [&body] {
        body();
        return 0;
    });
}
