// How an Init call starts its watcher thread; tests replace it.
#pragma once

struct Watcher;

/// Starts a thread running watchThreadPool(watcher); false when none started.
using WatcherStarter = bool (*)(Watcher* watcher);

/// nullptr restores the real start: an NSPR system thread of normal
/// priority and global scope, unjoinable, with the default stack.
void setWatcherStarter(WatcherStarter starter);
