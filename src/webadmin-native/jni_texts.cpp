/*
 * Carries text between Java and C++ through UTF-16 units and standard UTF-8. Inbound, JavaText
 * copies the units out of the JVM and converts them with utf8Of; outbound, newJavaString decodes
 * with utf16Of, and newJavaStringArray builds its elements with newJavaString. The directions
 * treat bad input differently: one bad unit makes the whole inbound text absent, while a bad
 * outbound byte is only replaced. JVM failures pass through clearedException and reach the C++
 * caller as a missing value.
 */
#include "webadmin-native/jni_texts.h"

#include <cstdint>
#include <cstring>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <vector>

namespace {

constexpr jchar REPLACEMENT = 0xFFFD;

/// Clears a pending exception; true when there was one.
bool clearedException(JNIEnv* env) {
    if (!env->ExceptionCheck()) {
        return false;
    }
    env->ExceptionClear();
    return true;
}

/// The UTF-8 form of UTF-16 units; nothing for a lone surrogate or U+0000.
std::optional<std::string> utf8Of(const std::vector<jchar>& units) {
    std::string text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size();) {
        UChar32 codePoint;
        // U16_NEXT moves i by one or two units, so the loop has no step of its own. The pair D83D
        // DE00 gives U+1F600 and moves i by two; an unpaired surrogate comes back as itself and is
        // caught by the next test.
        U16_NEXT(units.data(), i, units.size(), codePoint);
        if (codePoint == 0 || U_IS_SURROGATE(codePoint)) {
            return std::nullopt;
        }
        uint8_t bytes[U8_MAX_LENGTH];
        size_t length = 0;
        // The macro checks no bounds. U8_MAX_LENGTH bytes hold any code point, and surrogates were
        // turned away above.
        U8_APPEND_UNSAFE(bytes, length, codePoint);
        text.append(reinterpret_cast<const char*>(bytes), length);
    }
    return text;
}

/// The UTF-16 units of UTF-8 text; each byte outside a valid sequence becomes U+FFFD.
std::vector<jchar> utf16Of(const char* text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const size_t size = strlen(text);
    std::vector<jchar> units;
    units.reserve(size);
    for (size_t i = 0; i < size;) {
        const size_t start = i;
        UChar32 codePoint;
        U8_NEXT(bytes, i, size, codePoint);
        if (codePoint < 0) {
            units.push_back(REPLACEMENT);
            // U8_NEXT may have passed several bytes of a broken sequence, so i goes back to just
            // after the first. E2 82 41 thus gives U+FFFD, U+FFFD, "A", and the valid "A" is not
            // lost.
            i = start + 1;
        } else if (U_IS_BMP(codePoint)) {
            units.push_back(static_cast<jchar>(codePoint));
        } else {
            units.push_back(U16_LEAD(codePoint));
            units.push_back(U16_TRAIL(codePoint));
        }
    }
    return units;
}

}  // namespace

JavaText::JavaText(JNIEnv* env, jstring string) {
    if (!string) {
        return;
    }
    std::vector<jchar> units(env->GetStringLength(string));
    env->GetStringRegion(string, 0, static_cast<jsize>(units.size()), units.data());
    if (!clearedException(env)) {
        text_ = utf8Of(units);
    }
}

jstring newJavaString(JNIEnv* env, const char* text) {
    std::vector<jchar> units = utf16Of(text);
    static const jchar none = 0;
    // data() of an empty vector may be NULL, so an empty text passes the address of a static unit
    // with length 0.
    jstring string = env->NewString(units.empty() ? &none : units.data(), static_cast<jsize>(units.size()));
    if (!string || clearedException(env)) {
        return nullptr;
    }
    return string;
}

jobjectArray newJavaStringArray(JNIEnv* env, jsize count, const std::function<std::string()>& nextLine) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass || clearedException(env)) {
        return nullptr;
    }
    jobjectArray array = env->NewObjectArray(count, stringClass, nullptr);
    // JNI allows DeleteLocalRef while an exception is pending, so the class reference can go
    // before the check and is released on both paths.
    env->DeleteLocalRef(stringClass);
    if (!array || clearedException(env)) {
        return nullptr;
    }
    // A million equal lines take one string.
    std::string previousText;
    // Only one element reference is held at a time, so a large count does not fill the local
    // reference table. The lines a, a, b create two strings.
    jstring previous = nullptr;
    for (jsize i = 0; i < count; ++i) {
        std::string text = nextLine();
        if (!previous || text != previousText) {
            if (previous) {
                env->DeleteLocalRef(previous);
            }
            previous = newJavaString(env, text.c_str());
            previousText = std::move(text);
        }
        if (previous) {
            env->SetObjectArrayElement(array, i, previous);
        }
        // A NULL here means newJavaString failed. The half-filled array is dropped, so the caller
        // gets a complete array or none.
        if (!previous || clearedException(env)) {
            env->DeleteLocalRef(array);
            return nullptr;
        }
    }
    if (previous) {
        env->DeleteLocalRef(previous);
    }
    return array;
}
