// Native methods of com.tarvik.web.admin.util.StatsUtil.
#include <jni.h>
#include <memory>

#include "webadmin-native/jni_boundary.h"
#include "webadmin-native/jni_texts.h"
#include "webadmin-native/stats_util.h"

extern "C" JNIEXPORT jboolean JNICALL Java_com_tarvik_web_admin_util_StatsUtil_writeStatsDtd(JNIEnv* env, jobject,
                                                                                            jstring dtdPath) {
    return answerNativeCall("writeStatsDtd", JNI_FALSE, [&] {
        JavaText path(env, dtdPath);
        // A null Java path, or one without a UTF-8 form, is passed on as NULL and not refused
        // here. Any nonzero result becomes JNI_TRUE.
        return StatsUtil().writeStatsDtd(path.get()) != 0 ? JNI_TRUE : JNI_FALSE;
    });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_tarvik_web_admin_util_StatsUtil_writeStatsXml(
    JNIEnv* env, jobject, jstring xmlPath, jstring instance, jstring dtd, jstring statsDir) {
    return answerNativeCall("writeStatsXml", JNI_FALSE, [&] {
        // Each JavaText owns its converted text, and the pointers from get() last only as long as
        // these locals. They must therefore stay in scope until writeStatsXml has returned.
        JavaText xml(env, xmlPath);
        JavaText name(env, instance);
        JavaText dtdText(env, dtd);
        JavaText dir(env, statsDir);
        // As with the DTD, arguments that yield no text go on as NULL, and nonzero means success.
        return StatsUtil().writeStatsXml(xml.get(), name.get(), dtdText.get(), dir.get()) != 0 ? JNI_TRUE
                                                                                               : JNI_FALSE;
    });
}
