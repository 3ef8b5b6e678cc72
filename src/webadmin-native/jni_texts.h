// Java strings in and out of the JNI functions, without ever leaving an
// exception pending for the Java caller.
#pragma once

#include <functional>
#include <jni.h>
#include <optional>
#include <string>

/// The UTF-8 text of a Java string for the length of one call. NULL for a
/// null string, for one without a UTF-8 form (a lone surrogate, or U+0000,
/// which would cut the text short), and when the JVM could not give the
/// characters (its exception is cleared).
class JavaText {
public:
    JavaText(JNIEnv* env, jstring string);

    const char* get() const { return text_ ? text_->c_str() : nullptr; }

private:
    std::optional<std::string> text_;
};

/// A new Java string from UTF-8 bytes (a malformed byte becomes U+FFFD);
/// NULL, with the exception cleared, when the JVM could not make it.
jstring newJavaString(JNIEnv* env, const char* text);

/// A new String[] of count lines, each from one call of nextLine, in order (a
/// line equal to the one before it is the same string); NULL, with any
/// exception cleared, when the JVM could not make it.
jobjectArray newJavaStringArray(JNIEnv* env, jsize count, const std::function<std::string()>& nextLine);
