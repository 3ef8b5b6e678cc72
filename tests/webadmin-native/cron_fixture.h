// A private cron configuration and administration configuration per test.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/isolation.h"
#include "support/temp_dir.h"
#include "webadmin-native/cron_base.h"

/// Gives the object the settings that go into every command line.
inline void placeCron(CronBase& cron, const char* root = "/srv/root") {
    cron.setRoot(root);
    cron.setInstance("web1");
    cron.setVs("vs1");
}

/// Adds a new reindex job of the collection at 01:00 on Sundays; what editCronEntry returns.
inline int addReindexJob(CronBase& cron, const char* collection = "docs") {
    char time[] = "01:00";
    char pattern[] = "";
    return cron.editCronEntry(collection, "Reindex", time, 1, pattern, "", 0, 1);
}

/// The names of the jobs get_cron_objs lists.
inline std::vector<std::string> jobNames(CronBase& cron, const char* collection, const char* taskPart = nullptr) {
    std::vector<std::string> names;
    https_cron_conf_list* list = cron.get_cron_objs(collection, taskPart);
    for (https_cron_conf_list* job = list; job; job = job->next) {
        names.emplace_back(job->name);
    }
    cron.free_cron_objs(list);
    return names;
}

class CronFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::writeFile(dir_.file("admserv.conf"), "User: webadmin\n"));
        setenv("WEBCORE_CRON_CONF", cronPath().c_str(), 1);
        // The server root, where editors make the lock file.
        setenv("ORBISK_ROOT", dir_.path().c_str(), 1);
        setenv("ADMSERV_CONF", dir_.file("admserv.conf").c_str(), 1);
    }

    std::string cronPath() const { return dir_.file("schedulerd.conf"); }
    std::string cronText() const { return testsupport::readFile(cronPath()); }
    std::string lockPath() const { return dir_.file("searchcron.lock"); }

    /// A configuration of jobs with the given names, each a plain reindex job.
    void writeJobs(std::initializer_list<const char*> names) {
        std::string text;
        for (const char* name : names) {
            text += std::string(text.empty() ? "" : "\n") + "Job: " + name + "\nCommand: c\nUser: u\nTime: 01:00\nDays: Sun\n";
        }
        ASSERT_TRUE(testsupport::writeFile(cronPath(), text));
    }

    testsupport::TempDir dir_;
};
