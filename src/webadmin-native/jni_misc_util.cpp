// Native methods of com.tarvik.web.admin.util.MiscUtil.
#include <jni.h>
#include <sys/types.h>

#include "foundation/user_queries.h"
#include "web-preinstall/install_ownership.h"
#include "webadmin-native/jni_boundary.h"
#include "webadmin-native/jni_texts.h"

// Nothing is changed when either argument yields no text: a null string, a lone surrogate or an
// embedded U+0000. The method returns void, so Java cannot tell a skipped change from one that was
// made.
extern "C" JNIEXPORT void JNICALL Java_com_tarvik_web_admin_util_MiscUtil_changeOwner(JNIEnv* env, jobject,
                                                                                     jstring user, jstring dir) {
    answerNativeCall("changeOwner", [&] {
        JavaText userText(env, user);
        JavaText dirText(env, dir);
        if (userText.get() && dirText.get()) {
            // The administration server shows no message of a failed change.
            chownDir(userText.get(), dirText.get());
        }
    });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_tarvik_web_admin_util_MiscUtil_validateUser(JNIEnv* env, jobject,
                                                                                          jstring user) {
    // The name is tested before the lookup, so userIdsByName never receives NULL, and a null or
    // unconvertible name counts as an unknown user.
    return answerNativeCall("validateUser", JNI_FALSE, [&] {
        JavaText name(env, user);
        // These two only receive the lookup's output; the answer depends on its return value
        // alone.
        uid_t uid;
        gid_t gid;
        return name.get() && userIdsByName(name.get(), uid, gid) ? JNI_TRUE : JNI_FALSE;
    });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_tarvik_web_admin_util_MiscUtil_validateGroup(JNIEnv* env, jobject,
                                                                                           jstring group) {
    return answerNativeCall("validateGroup", JNI_FALSE, [&] {
        JavaText name(env, group);
        // The && keeps NULL away from groupNameKnown, so a name without a UTF-8 form answers
        // JNI_FALSE.
        return name.get() && groupNameKnown(name.get()) ? JNI_TRUE : JNI_FALSE;
    });
}
