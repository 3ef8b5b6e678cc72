// The jobs of CronBase in the cron configuration: listing, numbering, writing
// and deleting them.
#include "webadmin-native/cron_base.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "adminserv/admin_vars.h"
#include "webadmin-native/cron_lock.h"
#include "webcore/heap.h"

namespace {

constexpr char CONFIG_FAILED[] = "The schedule configuration could not be locked for a change.";

/// The number after the last "_" of the name (0 without digits, none without "_").
long jobNumber(const char* name) {
    // The last underscore is taken because a collection name may hold some itself:
    // "my_docsReindex_12" gives 12.
    const char* underscore = strrchr(name, '_');
    if (!underscore) {
        return 0;
    }
    long number = strtol(underscore + 1, nullptr, 10);
    // The upper bound leaves room for the one that nextNumberLoaded adds before the result is
    // returned as an int. A negative number counts as 0.
    return std::clamp(number, 0L, static_cast<long>(INT_MAX - 1));
}

/// A task type as the store writes it: "Reindex" or "Update" for a new job,
/// for an existing one also followed by "_" and its number.
bool storedTaskType(const char* taskType, bool isNew) {
    for (const char* word : {"Reindex", "Update"}) {
        size_t length = strlen(word);
        if (!taskType || strncmp(taskType, word, length) != 0) {
            continue;
        }
        const char* number = taskType + length;
        if (*number == '\0') {
            return true;
        }
        // A new job must come without a number because editCronEntry appends one. For an existing
        // job "Reindex_2" passes, while "Reindex_02" and "Reindex_" fail on the first digit.
        return !isNew && number[0] == '_' && number[1] >= '1' && number[1] <= '9' &&
               strspn(number + 1, "0123456789") == strlen(number + 1);
    }
    return false;
}

/// Why the configuration could not be read or written (doing), as the calls write it.
std::string configurationFailure(const char* doing, int error) {
    if (error == ENOMEM) {
        return "out of memory";
    }
    const char* path = https_cron_conf_path();
    return std::string("cannot ") + doing + " the schedule configuration " + (path ? path : "(none)") + ": " +
           strerror(error);
}

// Frees the nodes only. The names and job objects they point to belong to the loaded
// configuration.
void freeNodes(https_cron_conf_list* list) {
    while (list) {
        https_cron_conf_list* next = list->next;
        INTsystem_free(list);
        list = next;
    }
}

// Lets nextNumberLoaded drop its list on return; get_cron_objs hands out the bare pointer instead,
// for free_cron_objs to free.
struct JobListFree {
    void operator()(https_cron_conf_list* list) const { freeNodes(list); }
};
using JobList = std::unique_ptr<https_cron_conf_list, JobListFree>;

}  // namespace

bool CronBase::nameMatches(const char* name, const std::string& wanted, bool wholeName) {
    // With a task part the whole name must be equal; without one, the
    // collection part of the name.
    size_t compared = wholeName ? strlen(name) : static_cast<size_t>(getTaskType(name) - name);
    // Comparing the lengths first keeps collection "docs" from matching "docs2Reindex_1", whose
    // collection part has 5 characters.
    return compared == wanted.size() && strncmp(name, wanted.c_str(), compared) == 0;
}

// Call it only while the configuration is held: the nodes are new, but they borrow names and
// objects from the loaded configuration.
https_cron_conf_list* CronBase::matchingJobs(const char* collection, const char* taskPart) {
    std::string wanted = std::string(collection ? collection : "") + (taskPart ? taskPart : "");
    https_cron_conf_list* first = nullptr;
    // tail points at the link to fill next, so matches keep the configuration's order and the
    // first one needs no special case.
    https_cron_conf_list** tail = &first;
    for (https_cron_conf_list* job = https_cron_conf_get_list(); job; job = job->next) {
        if (!nameMatches(job->name, wanted, taskPart != nullptr)) {
            continue;
        }
        auto* node = static_cast<https_cron_conf_list*>(INTsystem_malloc(sizeof(https_cron_conf_list)));
        if (!node) {
            break;
        }
        *node = {job->name, job->obj, nullptr};
        *tail = node;
        tail = &node->next;
    }
    return first;
}

https_cron_conf_list* CronBase::get_cron_objs(const char* collection, const char* taskPart) {
    CronHold hold(false);
    https_cron_conf_list* list = matchingJobs(collection, taskPart);
    if (list) {
        // The hold outlives this call only when there is a list to free later. A NULL result
        // leaves nothing for the caller to release.
        hold.keep();
    }
    return list;
}

void CronBase::free_cron_objs(https_cron_conf_list* list) {
    // NULL came without a kept hold, so releasing for it would take away a hold that belongs to
    // another list.
    if (list) {
        freeNodes(list);
        releaseCron();
    }
}

int CronBase::nextNumberLoaded(const char* collection, const char* taskPart) {
    // Starting at 1 means that any existing job leads to at least 2, even one without a number.
    // Numbers 3 and 7 give 8; gaps are not filled.
    long largest = 1;
    JobList list(matchingJobs(collection, taskPart));
    for (https_cron_conf_list* job = list.get(); job; job = job->next) {
        largest = std::max(largest, jobNumber(job->name));
    }
    return list ? static_cast<int>(largest) + 1 : 1;
}

int CronBase::getNextNumber(const char* collection, const char* taskType) {
    // This hold ends on return, so the number is not reserved. editCronEntry therefore calls
    // nextNumberLoaded under its own exclusive hold.
    CronHold hold(false);
    return nextNumberLoaded(collection, taskType);
}

int CronBase::editCronEntry(const char* collection, const char* taskType, char* time, int days, char* pattern,
                            const char* encoding, int recursive, int isNew) {
    time = trim(time);
    pattern = trim(pattern);
    if (int code = verifyTime(time)) {
        setCronErrMsg("Invalid time.\nEnter time in 23:59 format.");
        return code;
    }
    if (!storedTaskType(taskType, isNew)) {
        return refuse(CRON_VALUE_REFUSED, "Invalid task type: only Reindex and Update are allowed.");
    }
    char command[CRON_COMMAND_SIZE];
    // Done before the lock is taken, so refused values never touch the configuration. It also
    // refuses a NULL collection, which the name built below relies on.
    if (int code = getCommandString(collection, taskType, pattern, encoding, recursive, command)) {
        return code;
    }
    CronHold hold(true);
    if (!hold.held()) {
        return refuse(CRON_CONFIG_FAILED, CONFIG_FAILED);
    }
    std::string name = std::string(collection) + taskType;
    if (isNew) {
        // Passing no task part counts reindex and update jobs together: after "docsReindex_1" and
        // "docsUpdate_2" the next job of either kind gets 3.
        name += "_" + std::to_string(nextNumberLoaded(collection, nullptr));
    }
    // Up to 207 characters fit. removeCronEntry builds its name in a buffer of this size, where a
    // longer name would be cut and no longer match the job.
    if (name.size() >= CRON_NAME_SIZE) {
        return refuse(CRON_TOO_LONG, "The name of the schedule is too long.");
    }
    char dayText[CRON_DAYS_SIZE];
    formatDays(days, dayText);
    https_cron_conf_obj* record =
        https_cron_conf_create_obj(name.c_str(), command, nullptr, get_vradm_var("User"), time, dayText);
    // Without a record, setting would delete the job.
    if (record) {
        https_cron_conf_set(name.c_str(), record);
        https_cron_conf_write();
    }
    return record ? CRON_OK : refuse(CRON_CONFIG_FAILED, CONFIG_FAILED);
}

int CronBase::removeCronEntry(const char* collection, const char* taskType) {
    char name[CRON_NAME_SIZE];
    getObjectName(collection, taskType, name);
    CronHold hold(true);
    if (!hold.held()) {
        return refuse(CRON_CONFIG_FAILED, CONFIG_FAILED);
    }
    // A null record is what deletes a job, which is why editCronEntry must not pass one on.
    https_cron_conf_set(name, nullptr);
    https_cron_conf_write();
    return CRON_OK;
}

int CronBase::removeCronEntries(const char* collection) {
    CronHold hold(true);
    if (!hold.held()) {
        return refuse(CRON_CONFIG_FAILED, CONFIG_FAILED);
    }
    // Checked before the jobs are listed: after a failed read an empty list would look like a
    // collection without jobs and be reported as success.
    if (int error = hold.readError()) {
        return refuse(CRON_CONFIG_FAILED, configurationFailure("read", error));
    }
    // The names belong to the loaded configuration, which each deletion
    // changes: copy them first.
    std::string wanted(collection ? collection : "");
    std::vector<std::string> names;
    for (https_cron_conf_list* job = https_cron_conf_get_list(); job; job = job->next) {
        if (nameMatches(job->name, wanted, false)) {
            names.emplace_back(job->name);
        }
    }
    // Without matching jobs the configuration is not written at all.
    if (names.empty()) {
        return CRON_OK;
    }
    for (const std::string& name : names) {
        https_cron_conf_set(name.c_str(), nullptr);
    }
    // One write covers all the deletions. errno is passed on at once, before a later call can
    // change it.
    if (https_cron_conf_write() != 0) {
        return refuse(CRON_CONFIG_FAILED, configurationFailure("write", errno));
    }
    return CRON_OK;
}
