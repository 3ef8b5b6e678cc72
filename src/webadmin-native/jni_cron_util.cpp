// Native methods of com.tarvik.web.admin.util.CronUtil.
#include <cstdio>
#include <jni.h>

#include "webadmin-native/cron_base.h"
#include "webadmin-native/jni_boundary.h"
#include "webadmin-native/jni_texts.h"

// Removes the collection's cron entries for one instance, which is set on the CronBase before the
// removal. When either text is NULL, nothing is done. The method has no result, so Java does not
// learn of a failure: it shows only as a line on standard error.
extern "C" JNIEXPORT void JNICALL Java_com_tarvik_web_admin_util_CronUtil_removeCronEntries(JNIEnv* env, jobject,
                                                                                           jstring collection,
                                                                                           jstring instance) {
    answerNativeCall("removeCronEntries", [&] {
        JavaText collectionText(env, collection);
        JavaText instanceText(env, instance);
        if (collectionText.get() && instanceText.get()) {
            CronBase cron;
            cron.setInstance(instanceText.get());
            if (cron.removeCronEntries(collectionText.get()) != CRON_OK) {
                fprintf(stderr, "removeCronEntries: %s\n", cron.getCronErrMsg());
            }
        }
    });
}
