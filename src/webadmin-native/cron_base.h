// Search-collection maintenance schedules in the web server's cron configuration.
#pragma once

#include <string>

#include "webcore/cron_conf.h"

/// Sizes of the caller buffers of CronBase: job names, command lines (and the
/// values read back out of one), day texts.
inline constexpr size_t CRON_NAME_SIZE = 208;
inline constexpr size_t CRON_COMMAND_SIZE = 512;
inline constexpr size_t CRON_DAYS_SIZE = 32;

/// Results of CronBase below those of verifyTime (-1 to -5).
enum CronResult {
    CRON_OK = 0,
    CRON_VALUE_REFUSED = -6,  ///< a value could change what the command does
    CRON_TOO_LONG = -7,       ///< the job name or the command line does not fit
    CRON_CONFIG_FAILED = -8,  ///< the configuration could not be locked for the change
};

/// Names, creates, changes, lists and removes the reindex and update jobs of
/// the collections of one server instance. One object belongs to one thread;
/// every change is a read-modify-write of the whole configuration under the
/// exclusive hold of cron_lock.h, so concurrent editors lose nothing. What the
/// configuration functions return is not looked at (the library leaves it open),
/// but removeCronEntries reports a read or write that failed.
class CronBase {
public:
    CronBase();
    ~CronBase();
    CronBase(const CronBase&) = delete;
    CronBase& operator=(const CronBase&) = delete;

    /// Keeps both pointers (not copies) for the page fragments.
    void init(const char* collection, const char* taskType);
    void setRoot(const char* text);
    void setInstance(const char* text);
    void setVs(const char* text);

    /// 0 for a time "hh:mm" of 00:00 to 23:59, else -1 to -5.
    int verifyTime(const char* time);
    /// Copies the value at the start of source into destination (of
    /// CRON_COMMAND_SIZE bytes): a double-quoted text without its quotes, or
    /// the word up to the next blank.
    void getValueFor(const char* source, char* destination);
    /// Reads the update options out of a command line; missing options read
    /// as empty texts and 0. Both texts are of CRON_COMMAND_SIZE bytes.
    void parseCommand(const char* command, char* pattern, char* encoding, int& recursive);

    /// The jobs of the collection (taskPart NULL) or the one job named
    /// collection + taskPart, in configuration order; NULL when none. The
    /// configuration stays loaded and held for reading until free_cron_objs;
    /// an edit on this thread meanwhile fails with CRON_CONFIG_FAILED.
    https_cron_conf_list* get_cron_objs(const char* collection, const char* taskPart);
    /// Frees the list, and with the last hold the loaded configuration and the lock.
    void free_cron_objs(https_cron_conf_list* list);
    /// out (CRON_NAME_SIZE bytes) = collection followed by taskType, cut to fit.
    void getObjectName(const char* collection, const char* taskType, char* out);
    /// One more than the largest job number of the matching jobs (1 for none).
    int getNextNumber(const char* collection, const char* taskType);
    /// Cuts trailing white space in place; the first character that is not white space.
    char* trim(char* text);

    /// Writes a job: a new one (numbered) or the one named collection + taskType.
    /// taskType is "Reindex" or "Update", for an existing job also followed by
    /// "_" and its number. time and pattern are trimmed in place. 0, a
    /// verifyTime code, or a CronResult.
    int editCronEntry(const char* collection, const char* taskType, char* time, int days, char* pattern,
                      const char* encoding, int recursive, int isNew);
    /// Deletes the job named collection + taskType; 0 or CRON_CONFIG_FAILED.
    int removeCronEntry(const char* collection, const char* taskType);
    /// Deletes every job of the collection; 0, or CRON_CONFIG_FAILED with the error
    /// message saying why (the lock, or a configuration that could not be read or
    /// written: "out of memory" when memory ran out).
    int removeCronEntries(const char* collection);

    /// out (CRON_DAYS_SIZE bytes) = the names of the days set in the mask, bit 0 Sunday.
    void formatDays(int days, char* out);
    /// out (CRON_COMMAND_SIZE bytes) = the job's command line. 0, or
    /// CRON_VALUE_REFUSED / CRON_TOO_LONG with an empty out and the error message set.
    int getCommandString(const char* collection, const char* taskType, const char* pattern, const char* encoding,
                         int recursive, char* out);

    void setCronErrMsg(const char* text);
    const char* getCronErrMsg() const;
    /// The task part of a job name: from the last "_" (or the end), 7 characters
    /// more when an "x" comes before it, 6 when an "e" does, never before the
    /// name's start. NULL for a NULL or empty name.
    const char* getTaskType(const char* jobName);

    // Fragments of the schedule pages, written to standard output with every
    // value HTML-escaped. They show the collection and task type of init.
    void printCollection();
    /// Without a collection, the first one of the virtual server becomes the object's.
    void printCollections();
    void printTaskType();
    /// Without a task type, "Reindex" becomes the object's.
    void printTaskTypes();
    /// The collection's schedules; edit 0 adds a delete column, else an edit column.
    void printTable(int edit);
    void printPatternRecursive(const char* pattern, int recursive);
    void printRecursive(int on);
    /// The pattern, subdirectory and encoding rows of the current job.
    void printPaReEn();
    /// The encoding choice with selected (or "ISO-8859-1") preselected.
    void printEncodings(const char* selected);
    void printEncodings();
    void printTime(int fromJob);
    void printDays(int fromJob);
    void printShowDays();
    void printShowTime();
    /// A whole response saying that no collection exists.
    void printNoCollectionsMsg(const char* title);
    void printRestartCronMsg();

private:
    /// Whether the collection part of the job name is wanted; with wholeName, the whole name.
    bool nameMatches(const char* name, const std::string& wanted, bool wholeName);
    https_cron_conf_list* matchingJobs(const char* collection, const char* taskPart);
    int nextNumberLoaded(const char* collection, const char* taskPart);
    int refuse(int code, const std::string& message);

    std::string vs_;
    std::string instance_;
    std::string root_;
    const char* collection_;
    const char* taskType_;
    char* errMsg_;
    std::string chosenCollection_;  ///< the collection printCollections chose
};
