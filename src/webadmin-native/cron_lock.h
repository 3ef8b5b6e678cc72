// The search cron configuration as this process holds it: one loaded copy,
// one thread at a time, other processes kept out through a lock on the lock
// file "searchcron.lock" in the server root.
#pragma once

/// Drops one hold; the last one frees the configuration and the lock.
void releaseCron();

/// One hold of the configuration for the length of a scope, let go however the
/// scope is left (running out of memory included).
class CronHold {
public:
    /// For reading: loads the configuration for this thread, or shares the copy
    /// this thread already holds (through any CronBase, nested or not); other
    /// threads wait. Editors in other processes are kept out by a shared flock
    /// on the lock file where it exists, this process may open it and gets that
    /// lock within 10 s; otherwise the jobs are read without it.
    /// For an edit: the same under an exclusive flock on the lock file, made
    /// when missing. Not held when the lock file cannot be opened or is no
    /// regular file, when that lock cannot be had within 10 s, or when this
    /// thread holds the configuration only for reading: that copy may be out of
    /// date, and lists still point into it.
    explicit CronHold(bool forEditing);
    ~CronHold();
    CronHold(const CronHold&) = delete;
    CronHold& operator=(const CronHold&) = delete;

    bool held() const { return held_; }
    /// While held: 0, or the error number of the configuration's read, which then
    /// holds no jobs.
    int readError() const;
    /// Leaves the hold to a later releaseCron.
    void keep() { held_ = false; }

private:
    bool held_;
};
