// Native methods of com.tarvik.web.search.util.ShexpUtil.
#include <jni.h>

#include "webadmin-native/jni_boundary.h"
#include "webadmin-native/jni_texts.h"
#include "webcore/util.h"

extern "C" JNIEXPORT jboolean JNICALL Java_com_tarvik_web_search_util_ShexpUtil_match(JNIEnv* env, jobject,
                                                                                     jstring text, jstring pattern) {
    return answerNativeCall("match", JNI_FALSE, [&] {
        JavaText textValue(env, text);
        JavaText expression(env, pattern);
        // The matcher is never handed a NULL text: a null string matches nothing.
        return textValue.get() && expression.get() && INTshexp_cmp(textValue.get(), expression.get()) == 0
                   ? JNI_TRUE
                   : JNI_FALSE;
    });
}
