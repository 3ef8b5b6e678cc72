package com.tarvik.web.search.util;

public class ShexpUtil {
    static { System.loadLibrary("webadmin-native"); }

    public static native boolean match(String text, String pattern);
}
