#include "webadmin-native/jni_texts.h"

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

/// Length of the UTF-8 sequence at bytes and its code point; 0 for a malformed one.
int decodeUtf8(const unsigned char* bytes, char32_t& codePoint) {
    static const struct {
        unsigned char mask, lead;
        char32_t smallest;
    } forms[] = {{0x80, 0x00, 0}, {0xE0, 0xC0, 0x80}, {0xF0, 0xE0, 0x800}, {0xF8, 0xF0, 0x10000}};
    for (int length = 1; length <= 4; ++length) {
        const auto& form = forms[length - 1];
        if ((bytes[0] & form.mask) != form.lead) {
            continue;
        }
        codePoint = bytes[0] & static_cast<unsigned char>(~form.mask);
        for (int i = 1; i < length; ++i) {
            if ((bytes[i] & 0xC0) != 0x80) {
                return 0;
            }
            codePoint = codePoint << 6 | (bytes[i] & 0x3F);
        }
        bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        return codePoint >= form.smallest && codePoint <= 0x10FFFF && !surrogate ? length : 0;
    }
    return 0;
}

std::vector<jchar> utf16Of(const char* text) {
    std::vector<jchar> units;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes) {
        char32_t codePoint = 0;
        int length = decodeUtf8(bytes, codePoint);
        if (length == 0) {
            units.push_back(REPLACEMENT);
            ++bytes;
            continue;
        }
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (codePoint >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(codePoint));
        }
        bytes += length;
    }
    return units;
}

}  // namespace

JavaText::JavaText(JNIEnv* env, jstring string) : env_(env), string_(string), text_(nullptr) {
    if (string_) {
        text_ = env_->GetStringUTFChars(string_, nullptr);
        if (!text_) {
            clearedException(env_);
        }
    }
}

JavaText::~JavaText() {
    if (text_) {
        env_->ReleaseStringUTFChars(string_, text_);
    }
}

jstring newJavaString(JNIEnv* env, const char* text) {
    std::vector<jchar> units = utf16Of(text);
    static const jchar none = 0;
    jstring string = env->NewString(units.empty() ? &none : units.data(), static_cast<jsize>(units.size()));
    if (!string || clearedException(env)) {
        return nullptr;
    }
    return string;
}

jobjectArray newJavaStringArray(JNIEnv* env, char** lines) {
    jsize count = 0;
    while (lines[count]) {
        ++count;
    }
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass || clearedException(env)) {
        return nullptr;
    }
    jobjectArray array = env->NewObjectArray(count, stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (!array || clearedException(env)) {
        return nullptr;
    }
    for (jsize i = 0; i < count; ++i) {
        jstring line = newJavaString(env, lines[i]);
        if (!line) {
            env->DeleteLocalRef(array);
            return nullptr;
        }
        env->SetObjectArrayElement(array, i, line);
        env->DeleteLocalRef(line);
        if (clearedException(env)) {
            env->DeleteLocalRef(array);
            return nullptr;
        }
    }
    return array;
}
