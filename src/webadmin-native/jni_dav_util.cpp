// Native methods of com.tarvik.web.admin.util.DavUtil.
#include <cstdio>
#include <cstdlib>
#include <jni.h>

#include "webadmin-native/dav_lock_info.h"
#include "webadmin-native/jni_texts.h"

extern "C" JNIEXPORT jobjectArray JNICALL Java_com_tarvik_web_admin_util_DavUtil_getNativeLockInfo(JNIEnv* env, jobject,
                                                                                                  jstring lockDb,
                                                                                                  jstring uri) {
    JavaText database(env, lockDb);
    JavaText url(env, uri);
    char** lines = getDirectLockInfoForURI(database.get(), url.get());
    if (!lines) {
        fprintf(stderr, "%s%s\n", "Could not get Lock Info for the url: ", url.get() ? url.get() : "(null)");
        return nullptr;
    }
    jobjectArray array = newJavaStringArray(env, lines);
    for (char** line = lines; *line; ++line) {
        free(*line);
    }
    free(lines);
    return array;
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_tarvik_web_admin_util_DavUtil_expireLock(JNIEnv* env, jobject,
                                                                                       jstring lockDb, jstring uri,
                                                                                       jstring third) {
    JavaText database(env, lockDb);
    JavaText url(env, uri);
    JavaText thirdText(env, third);
    return clearDirectLocksForURI(database.get(), url.get(), thirdText.get()) != 0 ? JNI_TRUE : JNI_FALSE;
}
