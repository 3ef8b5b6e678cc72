// A small web-server host for the load-balancer plug-in: loads the module
// with dlopen, fills the pool table, calls Init with a parameter block and
// steps the watcher's polls, following a script read from standard input.
//
// Usage: loadbal_host <module>
// Script lines:
//   pool <index> <name> <max>       a pool that publishes statistics
//   hidden-pool <index> <name>      a pool that publishes none yet
//   publish <index>                 the pool publishes its statistics
//   stats <index> <queued> <free> <count>
//   param <name>=<value>            adds to the next Init's parameter block
//   init loadbal|resonate           calls the Init function
//   asleep                          waits until every watcher sleeps
//   poll                            lets every watcher poll once more
//   wait-lines <file> <n>           waits until the file has n lines
//   open-fd <path>                  opens a descriptor that a child must not inherit
//   block-signal                    blocks SIGUSR1 (watchers inherit the mask)
//   own-child / reap-own            a child of the host and its collection
//   no-children <polls>             polls until no child but the host's own is left
//   free-run                        lets every watcher poll without pause from now on
//   exit                            exits the process with exit(), watchers running
//   unload                          closes the module, says whether it is still mapped
// Log lines go to standard output as "LOG <degree> <line>".
#include "threadpool/pool_stats.h"
#include "webcore/error_log.h"
#include "webcore/pblock.h"
#include "webcore/pool_table.h"
#include "webcore/systhread.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using InitFunction = int (*)(pblock*, void*, void*);
constexpr auto patience = std::chrono::seconds(10);

std::mutex outputMutex;

void say(const std::string& line) {
    std::lock_guard<std::mutex> lock(outputMutex);
    fprintf(stdout, "%s\n", line.c_str());
    fflush(stdout);
}

[[noreturn]] void fail(const std::string& why) {
    say("host: " + why);
    fflush(nullptr);
    _exit(3);
}

void logLine(int degree, const char* line, void*) {
    say("LOG " + std::to_string(degree) + " " + line);
}

/// Holds every sleeping watcher until the script lets them poll again.
struct PollGate {
    std::mutex mutex;
    std::condition_variable changed;
    int asleep = 0;
    long arrivals = 0;
    long generation = 0;
} gate;

void gatedSleep(int, void*) {
    std::unique_lock<std::mutex> lock(gate.mutex);
    long mine = gate.generation;
    ++gate.asleep;
    ++gate.arrivals;
    gate.changed.notify_all();
    gate.changed.wait(lock, [&] { return gate.generation != mine; });
    --gate.asleep;
}

void noSleep(int, void*) {}

void waitAsleep(int watchers, long arrivals) {
    std::unique_lock<std::mutex> lock(gate.mutex);
    if (!gate.changed.wait_for(lock, patience,
                               [&] { return gate.asleep == watchers && gate.arrivals >= arrivals; })) {
        fail("watchers did not go to sleep");
    }
}

void pollOnce(int watchers) {
    waitAsleep(watchers, 0);
    long before;
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        before = gate.arrivals;
        ++gate.generation;
        gate.changed.notify_all();
    }
    waitAsleep(watchers, before + watchers);
}

int countLines(const std::string& path) {
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    return lines;
}

void waitForLines(const std::string& path, int wanted) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (countLines(path) < wanted) {
        if (std::chrono::steady_clock::now() > deadline) {
            fail("file " + path + " has " + std::to_string(countLines(path)) + " lines");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

/// The children of this process other than skip, from /proc.
int countChildren(pid_t skip) {
    int count = 0;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        if (!std::getline(stat, text)) {
            continue;
        }
        size_t close = text.rfind(')');
        std::istringstream rest(close == std::string::npos ? "" : text.substr(close + 2));
        char state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && atoi(entry->d_name) != skip) {
            ++count;
        }
    }
    if (proc) {
        closedir(proc);
    }
    return count;
}

struct Host {
    const char* modulePath;
    void* module;
    InitFunction initLoadbal;
    InitFunction initResonate;
    pblock* parameters = INTpblock_create(10);
    int watchers = 0;
    pid_t ownChild = -1;

    VRTP_Pool* makePool(int index, const std::string& name, int maxThreads) {
        if (index < 0 || index >= POOL_TABLE_SIZE) {
            fail("no pool slot " + std::to_string(index));
        }
        VRTP_Pool* pool = VRTP_CreatePool();
        poolTable[index] = pool_table_entry{strdup(name.c_str()), pool, new pool_config{1, 0, maxThreads, 0}};
        return pool;
    }

    void run(const std::string& line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "pool" || command == "hidden-pool") {
            int index = 0;
            int maxThreads = 0;
            std::string name;
            words >> index >> name >> maxThreads;
            VRTP_Pool* pool = makePool(index, name, maxThreads);
            if (command == "pool") {
                VRTP_PublishPoolStats(pool);
            }
        } else if (command == "publish") {
            int index = 0;
            words >> index;
            VRTP_PublishPoolStats(poolTable[index].pool);
        } else if (command == "stats") {
            int index = 0, queued = 0, freeThreads = 0, count = 0;
            words >> index >> queued >> freeThreads >> count;
            VRTP_SetPoolStats(poolTable[index].pool, queued, freeThreads, count);
        } else if (command == "param") {
            std::string pair = line.substr(line.find(' ') + 1);
            size_t equals = pair.find('=');
            INTpblock_nvinsert(pair.substr(0, equals).c_str(), pair.substr(equals + 1).c_str(), parameters);
        } else if (command == "init") {
            std::string which;
            words >> which;
            int result = (which == "resonate" ? initResonate : initLoadbal)(parameters, nullptr, nullptr);
            say("init returned " + std::to_string(result));
            INTpblock_free(parameters);
            parameters = INTpblock_create(10);
            ++watchers;
        } else if (command == "asleep") {
            waitAsleep(watchers, 0);
        } else if (command == "poll") {
            pollOnce(watchers);
        } else if (command == "wait-lines") {
            std::string path;
            int wanted = 0;
            words >> path >> wanted;
            waitForLines(path, wanted);
        } else if (command == "open-fd") {
            std::string path;
            words >> path;
            if (open(path.c_str(), O_RDONLY) < 0) {
                fail("cannot open " + path);
            }
        } else if (command == "block-signal") {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGUSR1);
            pthread_sigmask(SIG_BLOCK, &set, nullptr);
        } else if (command == "own-child") {
            ownChild = fork();
            if (ownChild == 0) {
                _exit(0);
            }
        } else if (command == "reap-own") {
            int status;
            say(waitpid(ownChild, &status, 0) == ownChild ? "own child reaped"
                                                           : std::string("own child lost: ") + strerror(errno));
        } else if (command == "no-children") {
            int polls = 0;
            words >> polls;
            for (int i = 0; countChildren(ownChild) > 0; ++i) {
                if (i == polls) {
                    fail(std::to_string(countChildren(ownChild)) + " children left");
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                pollOnce(watchers);
            }
            say("no children left");
        } else if (command == "free-run") {
            waitAsleep(watchers, 0);
            webcore_set_sleep_hook(noSleep, nullptr);
            std::lock_guard<std::mutex> lock(gate.mutex);
            ++gate.generation;
            gate.changed.notify_all();
        } else if (command == "exit") {
            fflush(nullptr);
            exit(0);
        } else if (command == "unload") {
            dlclose(module);
            say(dlopen(modulePath, RTLD_NOW | RTLD_NOLOAD) ? "module still mapped" : "module unmapped");
        } else if (!command.empty()) {
            fail("unknown command " + command);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: loadbal_host <module>\n");
        return 2;
    }
    webcore_set_log_sink(logLine, nullptr);
    webcore_set_sleep_hook(gatedSleep, nullptr);
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    if (!module) {
        fail(std::string("cannot load module: ") + dlerror());
    }
    Host host;
    host.modulePath = argv[1];
    host.module = module;
    host.initLoadbal = reinterpret_cast<InitFunction>(dlsym(module, "init_loadbal"));
    host.initResonate = reinterpret_cast<InitFunction>(dlsym(module, "init_resonate"));
    if (!host.initLoadbal || !host.initResonate) {
        fail("module lacks its Init functions");
    }
    for (std::string line; std::getline(std::cin, line);) {
        host.run(line);
    }
    // The watchers never end: leave without running destructors under them.
    fflush(nullptr);
    _exit(0);
}
