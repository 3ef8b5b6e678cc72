// The scheduled jobs that a schedule page fragment shows.
#pragma once

#include "webadmin-native/cron_base.h"

namespace schedulepage {

/// The jobs get_cron_objs finds for the collection and task part, held
/// (with the loaded configuration) until the object goes. Without a
/// collection there are none.
class ScheduledJobs {
public:
    ScheduledJobs(CronBase& cron, const char* collection, const char* taskPart)
        : cron_(cron), list_(collection ? cron.get_cron_objs(collection, taskPart) : nullptr) {}
    ~ScheduledJobs() { cron_.free_cron_objs(list_); }
    ScheduledJobs(const ScheduledJobs&) = delete;
    ScheduledJobs& operator=(const ScheduledJobs&) = delete;

    /// The first job, the current one of the fragments; NULL when none.
    const https_cron_conf_list* first() const { return list_; }

private:
    CronBase& cron_;
    https_cron_conf_list* list_;
};

}  // namespace schedulepage
