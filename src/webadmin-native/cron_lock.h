// The search cron configuration as this process holds it: one loaded copy,
// one thread at a time, other processes kept out through a lock on the lock
// file "searchcron.lock" in the server root.
#pragma once

/// Loads the configuration for this thread to read, or shares the copy this
/// thread already holds (through any CronBase, nested or not); other threads
/// wait. Editors in other processes are kept out by a shared flock on the
/// lock file where it exists, this process may open it and gets that lock
/// within 10 s; otherwise the jobs are read without it.
void holdCronForReading();
/// The same for an edit, under an exclusive flock on the lock file, made when
/// missing. false, with nothing held, when the lock file cannot be opened or
/// is no regular file, when that lock cannot be had within 10 s, or when this
/// thread holds the configuration only for reading: that copy may be out of
/// date, and lists still point into it.
bool holdCronForEditing();
/// Drops one hold; the last one frees the configuration and the lock.
void releaseCron();
