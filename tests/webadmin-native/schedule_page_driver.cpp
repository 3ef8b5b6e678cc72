// Writes schedule page fragments to standard output, as a search-administration
// page would, so that tests can capture them.
//
//   schedule_page_driver <collection|-> <task type|-> <fragment> [arguments] ...
//
// "-" leaves the collection or task type unset. Fragments run in the order
// given, on one CronBase, each with its fixed number of arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "webadmin-native/cron_base.h"

// Xerces-C 3.2.4 loses a declaration made while reading the prolog of every
// document that names an external document type.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:xercesc_3_2::XMLScanner::scanProlog\n";
}

namespace {

struct Fragment {
    const char* name;
    int arguments;
    void (*run)(CronBase& cron, char** arguments);
};

const Fragment FRAGMENTS[] = {
    {"collection", 0, [](CronBase& cron, char**) { cron.printCollection(); }},
    {"collections", 0, [](CronBase& cron, char**) { cron.printCollections(); }},
    {"tasktype", 0, [](CronBase& cron, char**) { cron.printTaskType(); }},
    {"tasktypes", 0, [](CronBase& cron, char**) { cron.printTaskTypes(); }},
    {"table", 1, [](CronBase& cron, char** a) { cron.printTable(atoi(a[0])); }},
    {"patternrecursive", 2, [](CronBase& cron, char** a) { cron.printPatternRecursive(a[0], atoi(a[1])); }},
    {"recursive", 1, [](CronBase& cron, char** a) { cron.printRecursive(atoi(a[0])); }},
    {"pareen", 0, [](CronBase& cron, char**) { cron.printPaReEn(); }},
    {"encodings", 0, [](CronBase& cron, char**) { cron.printEncodings(); }},
    {"encodings-selected", 1, [](CronBase& cron, char** a) { cron.printEncodings(a[0]); }},
    {"time", 1, [](CronBase& cron, char** a) { cron.printTime(atoi(a[0])); }},
    {"days", 1, [](CronBase& cron, char** a) { cron.printDays(atoi(a[0])); }},
    {"showdays", 0, [](CronBase& cron, char**) { cron.printShowDays(); }},
    {"showtime", 0, [](CronBase& cron, char**) { cron.printShowTime(); }},
    {"nocollections", 1, [](CronBase& cron, char** a) { cron.printNoCollectionsMsg(a[0]); }},
    {"restartcron", 0, [](CronBase& cron, char**) { cron.printRestartCronMsg(); }},
};

const Fragment* findFragment(const char* name) {
    for (const Fragment& fragment : FRAGMENTS) {
        if (strcmp(fragment.name, name) == 0) {
            return &fragment;
        }
    }
    return nullptr;
}

const char* orNull(const char* argument) {
    return strcmp(argument, "-") == 0 ? nullptr : argument;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s <collection|-> <task type|-> <fragment> [arguments] ...\n", argv[0]);
        return 2;
    }
    CronBase cron;
    cron.init(orNull(argv[1]), orNull(argv[2]));
    for (int i = 3; i < argc;) {
        const Fragment* fragment = findFragment(argv[i]);
        if (!fragment || fragment->arguments > argc - i - 1) {
            fprintf(stderr, "unknown fragment or missing arguments: %s\n", argv[i]);
            return 2;
        }
        fragment->run(cron, argv + i + 1);
        i += 1 + fragment->arguments;
    }
    return 0;
}
