// The settings of the load balancer's watchers and how an Init call's
// parameters change them.
#pragma once

#include "webcore/pblock.h"

#include <string>

/// What one watcher runs by. Each watcher keeps its own copy, so a later
/// Init call changes nothing under a running watcher.
struct LoadbalSettings {
    std::string displayName = "Load balancer";
    int pollTime = 2000;
    int lowThreshold = 1;
    int highThreshold = 4096;
    std::string eventExePath;
    std::string cmdLow = "CmdLow.pl";
    std::string argsLow;
    std::string cmdHigh = "CmdHigh.pl";
    std::string argsHigh;
};

/// The pool that an Init call asks for.
struct PoolChoice {
    int poolIndex = 0;
    bool aggressive = false;
};

/// Applies the Init parameters to settings (the values of the previous call,
/// which a rejected number keeps) and logs each setting as it is taken.
PoolChoice readInitParameters(const pblock* parameters, LoadbalSettings& settings);
