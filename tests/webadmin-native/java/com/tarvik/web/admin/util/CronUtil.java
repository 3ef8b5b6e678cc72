package com.tarvik.web.admin.util;

public class CronUtil {
    static { System.loadLibrary("webadmin-native"); }

    public static native void removeCronEntries(String collection, String instance);
}
