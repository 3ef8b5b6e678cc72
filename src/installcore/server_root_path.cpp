/*
 * Makes a relative text absolute below base before it is judged: "srv" with base "/opt" is judged
 * as "/opt/srv".
 */
#include "installcore/server_root_path.h"

JudgedDirectory judgePlaceAsWritten(const char* text, const char* base) {
    if (!text || !*text) {
        return JudgedDirectory();
    }
    VRString written = text[0] == '/' ? VRString(text) : VRString(base ? base : "") + "/" + text;
    JudgedDirectory judged = judgeExistingDirectory(written.data());
    if (!judged.resolved.data()) {
        judged.resolved = written;
    }
    return judged;
}
