/*
 * Reads the Init parameters into the settings and logs the outcome. The settings arrive holding
 * earlier values, and a missing parameter is treated in one of two ways: numbers and command names
 * keep what they had, while the program path and the argument texts return to fixed defaults. The
 * pool choice is returned separately and starts afresh on each call.
 */
#include "loadbal-plugin/loadbal_settings.h"

#include "loadbal-plugin/number_text.h"
#include "loadbal-plugin/pool_view.h"
#include "webcore/error_log.h"

#include <strings.h>

namespace {

const char* name(const LoadbalSettings& settings) {
    return settings.displayName.c_str();
}

// The choice keeps its initial pool index unless a name is found at index 1 or above. A negative
// index is logged as not found; index 0 changes nothing and logs nothing.
PoolChoice readPool(const pblock* parameters, const LoadbalSettings& settings) {
    PoolChoice choice;
    const char* pool = INTpblock_findval("ThreadPool", parameters);
    if (!pool) {
        INTlog_ereport(LOG_INFORM, "%s plugin watching default thread pool", name(settings));
    } else {
        int index = FindPoolByName(pool);
        if (index >= 1) {
            choice.poolIndex = index;
            INTlog_ereport(LOG_INFORM, "%s plugin watching thread pool %s", name(settings), pool);
        } else if (index < 0) {
            INTlog_ereport(LOG_WARN, "%s plugin thread pool %s not found, watching default thread pool",
                           name(settings), pool);
        }
    }
    const char* aggressive = INTpblock_findval("Aggressive", parameters);
    // Only "TRUE", in any letter case, switches this on; "1" or "yes" counts as false, as does a
    // missing parameter.
    choice.aggressive = aggressive && strcasecmp(aggressive, "TRUE") == 0;
    INTlog_ereport(LOG_INFORM, "%s plugin aggressive setting is %s", name(settings),
                   choice.aggressive ? "TRUE" : "FALSE");
    return choice;
}

/// Takes the parameter's number when it is at least minimum, then logs the value in effect.
void readBoundedNumber(const pblock* parameters, const char* parameter, int minimum, int& setting,
                       const char* format, const LoadbalSettings& settings) {
    // A number below the minimum is ignored rather than raised to it: with 30 in effect,
    // PollTime=0 leaves 30, and the log line shows 30. format must take a string and then an int.
    if (const char* text = INTpblock_findval(parameter, parameters)) {
        int value = readNumber(text);
        if (value >= minimum) {
            setting = value;
        }
    }
    INTlog_ereport(LOG_INFORM, format, name(settings), setting);
}

// A parameter that is present but empty clears the setting; buildArgumentVector then leaves the
// command's slot out of the vector.
void readCommand(const pblock* parameters, const char* parameter, std::string& setting, const char* format,
                 const LoadbalSettings& settings) {
    if (const char* value = INTpblock_findval(parameter, parameters)) {
        setting = value;
    }
    INTlog_ereport(LOG_INFORM, format, name(settings), setting.c_str());
}

// The fallback replaces an earlier value too: after a call with ArgsLow=x, a call without ArgsLow
// gets "low" again, not "x". Only a given value is logged.
void readArguments(const pblock* parameters, const char* parameter, const char* fallback, std::string& setting,
                   const char* format, const LoadbalSettings& settings) {
    const char* value = INTpblock_findval(parameter, parameters);
    setting = value ? value : fallback;
    if (value) {
        INTlog_ereport(LOG_INFORM, format, name(settings), value);
    }
}

}  // namespace

// The display name must be set before this call, since it begins the log lines written here.
PoolChoice readInitParameters(const pblock* parameters, LoadbalSettings& settings) {
    PoolChoice choice = readPool(parameters, settings);
    // The minimum of 1 keeps a configured zero from making the watcher poll without a pause; the
    // thresholds below may be 0.
    readBoundedNumber(parameters, "PollTime", 1, settings.pollTime, "%s plugin poll time set to %d", settings);
    readBoundedNumber(parameters, "HighThreshold", 0, settings.highThreshold, "%s plugin HighThreshold set to %d",
                      settings);
    readBoundedNumber(parameters, "LowThreshold", 0, settings.lowThreshold, "%s plugin LowThreshold set to %d",
                      settings);
    if (const char* path = INTpblock_findval("EventExePath", parameters)) {
        settings.eventExePath = path;
        INTlog_ereport(LOG_INFORM, "%s plugin event executable path set to %s", name(settings), path);
    } else {
        // This also overwrites a path from an earlier call. Having no slash, "perl" is looked up
        // along PATH by programCandidates.
        settings.eventExePath = "perl";
        INTlog_ereport(LOG_WARN, "%s plugin event executable path not set, using default: %s", name(settings),
                       "perl");
    }
    // The path, command and arguments end up in this order in the child's vector: with only
    // CmdLow=notify.pl given, the low command runs as perl notify.pl low.
    readCommand(parameters, "CmdLow", settings.cmdLow, "%s plugin low command set to %s", settings);
    readArguments(parameters, "ArgsLow", "low", settings.argsLow, "%s plugin arguments for low command set to %s",
                  settings);
    readCommand(parameters, "CmdHigh", settings.cmdHigh, "%s plugin high command set to %s", settings);
    readArguments(parameters, "ArgsHigh", "high", settings.argsHigh,
                  "%s plugin arguments for high command set to %s", settings);
    return choice;
}
