package com.tarvik.web.admin.util;

public class MiscUtil {
    static { System.loadLibrary("webadmin-native"); }

    public static native void changeOwner(String user, String dir);
    public static native boolean validateUser(String user);
    public static native boolean validateGroup(String group);
}
