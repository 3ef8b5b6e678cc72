package com.tarvik.web.admin.util;

public class DavUtil {
    static { System.loadLibrary("webadmin-native"); }

    public native String[] getNativeLockInfo(String lockDb, String uri);
    public native boolean expireLock(String lockDb, String uri, String third);
}
