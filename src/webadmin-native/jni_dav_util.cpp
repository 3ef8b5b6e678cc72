// Native methods of com.tarvik.web.admin.util.DavUtil.
#include <cstdio>
#include <jni.h>

#include "webadmin-native/dav_lock_info.h"
#include "webadmin-native/dav_lock_line.h"
#include "webadmin-native/jni_boundary.h"
#include "webadmin-native/jni_texts.h"

// Returns one Java string per direct lock, in list order, or NULL when there are none or the
// lookup fails. A NULL database or URI is turned down by directLocksForURI, so it needs no check
// here.
extern "C" JNIEXPORT jobjectArray JNICALL Java_com_tarvik_web_admin_util_DavUtil_getNativeLockInfo(JNIEnv* env, jobject,
                                                                                                  jstring lockDb,
                                                                                                  jstring uri) {
    return answerNativeCall("getNativeLockInfo", jobjectArray(nullptr), [&]() -> jobjectArray {
        JavaText database(env, lockDb);
        JavaText url(env, uri);
        LockList locks = directLocksForURI(database.get(), url.get());
        if (!locks) {
            fprintf(stderr, "%s%s\n", "Could not get Lock Info for the url: ", url.get() ? url.get() : "(null)");
            return nullptr;
        }
        // Each Java string is made from its line as it is built: no line is kept.
        jsize count = 0;
        for (const orws_dav_lock* lock = locks.get(); lock; lock = lock->next) {
            ++count;
        }
        // The cursor that the lambda below moves on by one lock per call. It points into locks,
        // which must stay alive until the array is built.
        const orws_dav_lock* lock = locks.get();
        const time_t now = lockInfoClock();
        // count has to equal the list's length: the lambda reads *lock without a check, so a call
        // beyond the last lock would follow NULL.
        return newJavaStringArray(env, count, [&] {
            std::string line = lockLine(*lock, now);
            lock = lock->next;
            return line;
        });
    });
}

// Answers true when the clearing reports no error. A NULL database or URI gives false, while a
// NULL third text is passed on as it is.
extern "C" JNIEXPORT jboolean JNICALL Java_com_tarvik_web_admin_util_DavUtil_expireLock(JNIEnv* env, jobject,
                                                                                       jstring lockDb, jstring uri,
                                                                                       jstring third) {
    return answerNativeCall("expireLock", JNI_FALSE, [&] {
        JavaText database(env, lockDb);
        JavaText url(env, uri);
        JavaText thirdText(env, third);
        return clearDirectLocksForURI(database.get(), url.get(), thirdText.get()) != 0 ? JNI_TRUE : JNI_FALSE;
    });
}
