// Java strings in and out of the JNI functions, without ever leaving an
// exception pending for the Java caller.
#pragma once

#include <jni.h>

/// The modified UTF-8 text of a Java string for the length of one call.
/// NULL for a null string, or when the JVM could not give the text (its
/// exception is cleared).
class JavaText {
public:
    JavaText(JNIEnv* env, jstring string);
    ~JavaText();
    JavaText(const JavaText&) = delete;
    JavaText& operator=(const JavaText&) = delete;

    const char* get() const { return text_; }

private:
    JNIEnv* env_;
    jstring string_;
    const char* text_;
};

/// A new Java string from UTF-8 bytes (a malformed byte becomes U+FFFD);
/// NULL, with the exception cleared, when the JVM could not make it.
jstring newJavaString(JNIEnv* env, const char* text);

/// A new String[] of the NULL-terminated lines; NULL, with any exception
/// cleared, when the JVM could not make it.
jobjectArray newJavaStringArray(JNIEnv* env, char** lines);
