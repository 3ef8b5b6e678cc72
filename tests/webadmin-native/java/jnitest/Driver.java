package jnitest;

import com.tarvik.web.admin.util.CronUtil;
import com.tarvik.web.admin.util.DavUtil;
import com.tarvik.web.admin.util.MiscUtil;
import com.tarvik.web.admin.util.StatsUtil;
import com.tarvik.web.search.util.ShexpUtil;
import java.io.BufferedOutputStream;
import java.io.BufferedReader;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Calls the native methods as the administration server does. Each input
 * line is a method name and its arguments, separated by tabs ("<null>" for a
 * null string, "<N times C>" for the character C N times, "\\uXXXX" for any
 * UTF-16 unit); each call prints its result as "=" lines after whatever the
 * library itself printed.
 */
public class Driver {
    static final Pattern REPEATED = Pattern.compile("<(\\d+) times (.)>");

    public static void main(String[] args) throws Exception {
        BufferedReader in = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        // Flushed once per call, not once per line: a call may answer a million lines.
        PrintStream out = new PrintStream(new BufferedOutputStream(new FileOutputStream(FileDescriptor.out)), false,
                                          StandardCharsets.UTF_8);
        String line;
        while ((line = in.readLine()) != null) {
            String[] words = line.split("\t", -1);
            String[] a = new String[words.length];
            for (int i = 0; i < words.length; ++i) {
                a[i] = words[i].equals("<null>") ? null : repeated(words[i]);
            }
            for (String result : call(a)) {
                out.print("=" + result + "\n");
            }
            out.flush();
        }
    }

    /** "<N times C>" as C N times; any other word unescaped. */
    static String repeated(String word) {
        Matcher m = REPEATED.matcher(word);
        return m.matches() ? m.group(2).repeat(Integer.parseInt(m.group(1))) : unescaped(word);
    }

    /** The word with each "\\uXXXX" turned into that unit, so a test can pass a lone surrogate or U+0000. */
    static String unescaped(String word) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < word.length(); ++i) {
            if (word.startsWith("\\u", i) && i + 6 <= word.length()) {
                text.append((char) Integer.parseInt(word.substring(i + 2, i + 6), 16));
                i += 5;
            } else {
                text.append(word.charAt(i));
            }
        }
        return text.toString();
    }

    static List<String> call(String[] a) throws Exception {
        switch (a[0]) {
        case "writeStatsDtd":
            return List.of(String.valueOf(StatsUtil.writeStatsDtd(a[1])));
        case "writeStatsXml":
            return List.of(String.valueOf(StatsUtil.writeStatsXml(a[1], a[2], a[3], a[4])));
        case "changeOwner":
            MiscUtil.changeOwner(a[1], a[2]);
            return List.of("done");
        case "validateUser":
            return List.of(String.valueOf(MiscUtil.validateUser(a[1])));
        case "validateGroup":
            return List.of(String.valueOf(MiscUtil.validateGroup(a[1])));
        case "getNativeLockInfo": {
            String[] lines = new DavUtil().getNativeLockInfo(a[1], a[2]);
            return lines == null ? List.of("null") : Arrays.asList(lines);
        }
        case "expireLock":
            return List.of(String.valueOf(new DavUtil().expireLock(a[1], a[2], a[3])));
        case "match":
            return List.of(String.valueOf(ShexpUtil.match(a[1], a[2])));
        case "removeCronEntries":
            CronUtil.removeCronEntries(a[1], a[2]);
            return List.of("done");
        case "parallel":
            return parallel(Integer.parseInt(a[1]), Arrays.copyOfRange(a, 2, a.length));
        default:
            return List.of("unknown " + a[0]);
        }
    }

    /** The same call on several threads at once; "same" when every thread got the first thread's answer. */
    static List<String> parallel(int threads, String[] call) throws Exception {
        List<String> expected = call(call);
        List<Thread> started = new ArrayList<>();
        boolean[] differs = new boolean[threads];
        for (int t = 0; t < threads; ++t) {
            final int index = t;
            Thread thread = new Thread(() -> {
                try {
                    for (int round = 0; round < 50; ++round) {
                        differs[index] |= !call(call).equals(expected);
                    }
                } catch (Exception e) {
                    differs[index] = true;
                }
            });
            thread.start();
            started.add(thread);
        }
        for (Thread thread : started) {
            thread.join();
        }
        for (boolean d : differs) {
            if (d) {
                return List.of("differs");
            }
        }
        return List.of("same");
    }
}
