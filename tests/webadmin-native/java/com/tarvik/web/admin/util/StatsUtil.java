package com.tarvik.web.admin.util;

public class StatsUtil {
    static { System.loadLibrary("webadmin-native"); }

    public static native boolean writeStatsDtd(String dtdPath);
    public static native boolean writeStatsXml(String xmlPath, String instance, String dtd, String statsDir);
}
