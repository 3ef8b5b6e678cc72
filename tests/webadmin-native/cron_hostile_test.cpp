// Values that could change what a scheduled command does are refused with
// nothing written; accepted ones reach the program as exactly the intended
// arguments when the command line runs through /bin/sh.
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "cron_fixture.h"
#include "support/child_process.h"
#include "webadmin-native/cron_base.h"

namespace {

// Values that editCronEntry() accepts as they stand, apart from root, which stays empty here
// because the temporary directory is known only inside a running test. A test fills in root and
// then changes the fields it is about, so a refusal can be traced to the changed field.
struct ScheduleValues {
    std::string root;
    std::string instance = "web1";
    std::string vs = "vs1";
    std::string collection = "docs";
    std::string taskType = "Update";
    std::string pattern = "*.html";
    std::string encoding = "UTF-8";
};

// Gives each test an empty cron file and a fake searchadmin under root/bin/https/bin. edit()
// stores a job through a CronBase the test supplies, and runStoredCommand() reads that job back
// and executes it, which shows how the shell splits the stored text.
class CronHostile : public CronFixture {
protected:
    void SetUp() override {
        CronFixture::SetUp();
        // A stand-in program that prints each argument on a line of its own.
        std::string bin = dir_.file("root/bin/https/bin");
        ASSERT_EQ(testsupport::runCommand({"mkdir", "-p", bin}).exitCode, 0);
        // The brackets make argument boundaries visible: a pattern "a b" that stayed whole prints
        // [a b], while one split at the blank prints [a] and [b] on two lines.
        ASSERT_TRUE(testsupport::writeFile(bin + "/searchadmin", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"));
        ASSERT_EQ(chmod((bin + "/searchadmin").c_str(), 0755), 0);
        // The file exists but is empty, so an empty cronText() later means that nothing was
        // written.
        ASSERT_TRUE(testsupport::writeFile(cronPath(), ""));
    }

    // Returns the code of editCronEntry(), 0 for an accepted job. The caller owns the CronBase
    // because the error message is read from it afterwards. isNew is 1 for a new job and 0 for
    // editing an existing one, which allows more task types.
    int edit(const ScheduleValues& values, CronBase& cron, int isNew = 1) {
        cron.setRoot(values.root.c_str());
        cron.setInstance(values.instance.c_str());
        cron.setVs(values.vs.c_str());
        // Time and pattern are passed as writable buffers, so both are local copies and the const
        // values of the caller stay as they were.
        char time[] = "03:00";
        std::string pattern = values.pattern;
        return cron.editCronEntry(values.collection.c_str(), values.taskType.c_str(), time, 127, pattern.data(),
                                  values.encoding.c_str(), 1, isNew);
    }

    /// The stored command run through the shell, and what the program was given.
    std::string runStoredCommand(const ScheduleValues& values) {
        // A fresh CronBase, so the command comes from what was stored and not from fields that
        // edit() set on another object.
        CronBase cron;
        https_cron_conf_list* list = cron.get_cron_objs(values.collection.c_str(), nullptr);
        // The command is copied into a string before the list is freed. Without a stored job it is
        // empty, the shell prints nothing, and the comparison in the test fails without a null
        // being followed.
        std::string command = list ? list->obj->command : "";
        cron.free_cron_objs(list);
        return testsupport::runCommand({"/bin/sh", "-c", command}).out;
    }
};

TEST_F(CronHostile, RefusedValuesWriteNothing) {
    const std::string root = dir_.file("root");
    const struct {
        const char* what;
        // A pointer to member lets one table name the field to spoil, whichever of the seven
        // strings it is.
        std::string ScheduleValues::*field;
        std::string value;
    } cases[] = {
        {"pattern with quote", &ScheduleValues::pattern, "*.html\" ; touch injected ; \""},
        {"pattern with dollar", &ScheduleValues::pattern, "$(touch injected)"},
        {"pattern with backquote", &ScheduleValues::pattern, "`touch injected`"},
        {"pattern with backslash", &ScheduleValues::pattern, "a\\"},
        {"pattern with newline", &ScheduleValues::pattern, "a\ntouch injected"},
        {"pattern with tab", &ScheduleValues::pattern, "a\tb"},
        {"collection with blank", &ScheduleValues::collection, "docs -pattern x"},
        {"collection with semicolon", &ScheduleValues::collection, "docs;touch"},
        {"empty collection", &ScheduleValues::collection, ""},
        {"task type with slash", &ScheduleValues::taskType, "Update/../x"},
        {"encoding with pipe", &ScheduleValues::encoding, "UTF-8|touch"},
        {"empty encoding", &ScheduleValues::encoding, ""},
        {"instance with dollar", &ScheduleValues::instance, "web$1"},
        {"virtual server with blank", &ScheduleValues::vs, "vs1 vs2"},
        {"virtual server with newline", &ScheduleValues::vs, "vs1\n"},
        {"root with blank", &ScheduleValues::root, "/srv/my root"},
        {"command too long", &ScheduleValues::vs, std::string(500, 'v')},
        // Values the program would read as options or as directory names.
        {"collection as an option", &ScheduleValues::collection, "-rf"},
        {"collection as the parent", &ScheduleValues::collection, ".."},
        {"collection as the directory itself", &ScheduleValues::collection, "."},
        {"encoding as an option", &ScheduleValues::encoding, "-enc"},
        {"instance as an option", &ScheduleValues::instance, "-vs"},
        {"virtual server as the parent", &ScheduleValues::vs, ".."},
        {"pattern as an option", &ScheduleValues::pattern, "-recursive"},
        {"pattern as the parent", &ScheduleValues::pattern, " .. "},
        {"root as an option", &ScheduleValues::root, "-r"},
        // Task types the store never writes for a new job.
        {"numbered task type for a new job", &ScheduleValues::taskType, "Reindex_1"},
        {"task type with a tail", &ScheduleValues::taskType, "Reindex_1_x"},
        {"task type in lower case", &ScheduleValues::taskType, "update"},
        {"task type with letters after it", &ScheduleValues::taskType, "Updates"},
    };
    for (const auto& c : cases) {
        ScheduleValues values;
        values.root = root;
        // Runs after root is set, so the cases that spoil root replace the good path. The other
        // fields keep their accepted values.
        values.*c.field = c.value;
        CronBase cron;
        int code = edit(values, cron);
        // Being negative is not enough: a code from -5 up to -1 fails the case as well.
        EXPECT_LT(code, -5) << c.what;
        EXPECT_NE(cron.getCronErrMsg(), nullptr) << c.what;
        // The file is not reset between cases. It has to stay empty throughout, so one wrongly
        // accepted value would also show up in the cases after it.
        EXPECT_EQ(cronText(), "") << c.what;
    }
    EXPECT_FALSE(testsupport::fileExists(dir_.file("injected")));
}

// With isNew at 0 a number may follow the task type, so Update_2 passes here while Reindex_1 is
// refused for a new job. The number has to be plain decimal digits: a leading zero, a sign, a
// blank or a tail is refused.
TEST_F(CronHostile, AnExistingJobIsEditedOnlyUnderATaskTypeTheStoreWrites) {
    const struct {
        const char* taskType;
        bool accepted;
    } cases[] = {
        {"Update_2", true},      {"Reindex", true},      {"Update", true},         {"Reindex_10", true},
        {"Reindex_1_x", false},  {"Update_", false},     {"Update_02", false},     {"Update_2x", false},
        {"Reindex_-1", false},   {"Reindex_ 1", false},  {"Reindexed_1", false},   {"_1", false},
    };
    for (const auto& c : cases) {
        // An accepted case leaves a job behind, which would break the empty-file check of a
        // refused case after it.
        ASSERT_TRUE(testsupport::writeFile(cronPath(), ""));
        ScheduleValues values;
        values.root = dir_.file("root");
        values.taskType = c.taskType;
        CronBase cron;
        int code = edit(values, cron, 0);
        if (c.accepted) {
            EXPECT_EQ(code, 0) << c.taskType << ": " << cron.getCronErrMsg();
            // A job is named by the collection followed directly by the task type, docs and
            // Update_2 giving docsUpdate_2. The line break in the searched text keeps docsUpdate
            // from matching docsUpdate_2.
            EXPECT_NE(cronText().find(std::string("Job: docs") + c.taskType + "\n"), std::string::npos) << c.taskType;
        } else {
            EXPECT_EQ(code, CRON_VALUE_REFUSED) << c.taskType;
            EXPECT_STREQ(cron.getCronErrMsg(), "Invalid task type: only Reindex and Update are allowed.") << c.taskType;
            EXPECT_EQ(cronText(), "") << c.taskType;
        }
    }
}

TEST_F(CronHostile, AcceptedValuesGiveExactlyTheIntendedArguments) {
    ScheduleValues values;
    values.root = dir_.file("root");
    // Blanks, separators, redirections and wildcards that an unquoted shell word would act on.
    // They are accepted, so they must arrive unchanged inside a single argument.
    values.pattern = "docs/*.html ;|&<>(){}[]~!'^ end";
    values.collection = "my.docs_2-x";
    values.encoding = "ISO-8859-1";
    CronBase cron;
    ASSERT_EQ(edit(values, cron), 0) << cron.getCronErrMsg();
    EXPECT_EQ(runStoredCommand(values), "[adddocs]\n[-instance]\n[web1]\n[-vs]\n[vs1]\n[-collection]\n[my.docs_2-x]\n"
                                  "[-pattern]\n[docs/*.html ;|&<>(){}[]~!'^ end]\n[-enc]\n[ISO-8859-1]\n"
                                  "[-recursive]\n[true]\n");
}

// Pattern and encoding hold characters that are refused for an Update job, yet the edit returns 0:
// for Reindex they are neither checked nor stored. The command accordingly ends after the
// collection, with no -pattern, -enc or -recursive.
TEST_F(CronHostile, AReindexJobHasNoUpdateOptions) {
    ScheduleValues values;
    values.root = dir_.file("root");
    values.taskType = "Reindex";
    values.pattern = "ignored \" $";
    values.encoding = "ignored |";
    CronBase cron;
    ASSERT_EQ(edit(values, cron), 0) << cron.getCronErrMsg();
    EXPECT_EQ(runStoredCommand(values), "[reindexcoll]\n[-instance]\n[web1]\n[-vs]\n[vs1]\n[-collection]\n[docs]\n");
}

}  // namespace
