/*
 * Checks CronBase in two layers: first its text helpers on tables of inputs, then the calls that
 * list, add, change and remove jobs in a configuration file. The second layer runs on a fixture
 * whose temporary directory holds the configuration and the lock file; environment variables name
 * these places, so forked children work on the same files. Cases that need another user, a memory
 * cap or an alarm run in a child, which prints its results for the parent to compare. LockHolder
 * stands for a competing process that keeps a lock while the test goes on.
 */
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cron_fixture.h"
#include "foundation/file_handles.h"
#include "support/child_process.h"
#include "support/isolation.h"
#include "webadmin-native/cron_base.h"

namespace {

// The code tells which check failed. "7:30" is one character short and also has its colon in the
// wrong place, yet gives -1, so the length is judged before the separator. A wrong separator gives
// -2, a non-digit -3, an hour above 23 -4 and a minute above 59 -5; null counts as a wrong length.
TEST(CronTime, CodesInOrder) {
    const struct {
        const char* time;
        int code;
    } cases[] = {
        {"23:59", 0}, {"00:00", 0}, {"24:00", -4}, {"7:30", -1}, {"07-30", -2},
        {"0a:30", -3}, {"12:60", -5}, {"", -1}, {nullptr, -1}, {"12:3x", -3},
    };
    CronBase cron;
    for (const auto& c : cases) {
        EXPECT_EQ(cron.verifyTime(c.time), c.code) << (c.time ? c.time : "(null)");
    }
}

// Bit 0 is Sunday and bit 6 Saturday: 65 = 1 + 64 gives "Sun Sat", 33 = 1 + 32 gives "Sun Fri ". A
// space follows each name but Sat, so a text that ends on another day keeps a trailing space,
// which comparisons must include.
TEST(CronDays, NamesTheSetBits) {
    const struct {
        int mask;
        const char* text;
    } cases[] = {
        {65, "Sun Sat"}, {33, "Sun Fri "}, {127, "Sun Mon Tue Wed Thu Fri Sat"}, {0, ""}, {2, "Mon "},
    };
    CronBase cron;
    for (const auto& c : cases) {
        char text[CRON_DAYS_SIZE];
        cron.formatDays(c.mask, text);
        EXPECT_STREQ(text, c.text) << c.mask;
    }
}

// An "e" before the last "_", or at the end of a name without one, takes six letters back, the
// length of "Update"; an "x" takes seven, the length of "Reindex". So "siteprice_3" yields
// "eprice_3", and "docsindex" yields "csindex". Another letter, as in "plain", yields an empty
// string.
TEST(CronTaskType, FindsTheTaskPartWithinTheName) {
    const struct {
        const char* name;
        const char* taskPart;
    } cases[] = {
        {"docsUpdate", "Update"},
        {"docsReindex_2", "Reindex_2"},
        {"docsUpdate_12", "Update_12"},
        {"Reindex_4", "Reindex_4"},
        {"plain", ""},
        // Only the letter before the last "_" decides, never a whole word.
        {"siteprice_3", "eprice_3"},
        {"mailbox_3", "mailbox_3"},
        {"docsindex", "csindex"},
        // Names shorter than the task word give the whole name.
        {"x_1", "x_1"},
        {"pe_2", "pe_2"},
        {"Index", "Index"},
    };
    CronBase cron;
    for (const auto& c : cases) {
        EXPECT_STREQ(cron.getTaskType(c.name), c.taskPart) << c.name;
    }
    // An empty or null name gives null, unlike a name without a task part, which gives an empty
    // string; callers have to tell the two apart.
    EXPECT_EQ(cron.getTaskType(""), nullptr);
    EXPECT_EQ(cron.getTaskType(nullptr), nullptr);
}

TEST(CronTrim, CutsWhiteSpaceOnBothSides) {
    CronBase cron;
    char text[] = "  07:30 \t\n";
    EXPECT_STREQ(cron.trim(text), "07:30");
    EXPECT_EQ(cron.trim(nullptr), nullptr);
}

// The number in the task part, such as the 2 of "Update_2", does not reach the command line; only
// the kind of task picks the subcommand.
TEST(CronCommand, BuildsTheReindexAndUpdateLines) {
    CronBase cron;
    cron.setRoot("/srv/root");
    cron.setInstance("https-web1");
    cron.setVs("vs1");
    char command[CRON_COMMAND_SIZE];
    EXPECT_EQ(cron.getCommandString("docs", "Update_2", "*.html", "UTF-8", 1, command), 0);
    EXPECT_STREQ(command, "/srv/root/bin/https/bin/searchadmin adddocs -instance https-web1 -vs vs1 -collection docs"
                          " -pattern \"*.html\" -enc UTF-8 -recursive true ");
    // A reindex line has no pattern, encoding or recursive option, so null is accepted for the
    // first two.
    EXPECT_EQ(cron.getCommandString("docs", "Reindex_3", nullptr, nullptr, 0, command), 0);
    EXPECT_STREQ(command,
                 "/srv/root/bin/https/bin/searchadmin reindexcoll -instance https-web1 -vs vs1 -collection docs");
}

// Quotes bind tighter than options: in "a -enc b" the inner -enc belongs to the pattern, and the
// encoding comes from the later one. A missing closing quote lets the pattern run to the end, an
// option without a value reads as empty, and TRUE counts like true.
TEST(CronCommand, ReadsTheUpdateOptionsBack) {
    const struct {
        const char* command;
        const char* pattern;
        const char* encoding;
        int recursive;
    } cases[] = {
        {"x adddocs -collection d -pattern \"*.html\" -enc UTF-8 -recursive true ", "*.html", "UTF-8", 1},
        {"x adddocs -pattern \"a -enc b\" -enc latin1 -recursive TRUE", "a -enc b", "latin1", 1},
        {"x adddocs -pattern \"\" -enc UTF-8 -recursive false ", "", "UTF-8", 0},
        {"x adddocs -pattern \"open-ended", "open-ended", "", 0},
        {"x reindexcoll -instance i -vs v -collection d", "", "", 0},
        {"x adddocs -pattern plain -enc", "plain", "", 0},
    };
    CronBase cron;
    for (const auto& c : cases) {
        // The outputs start with values that no case expects, so a parser that leaves one
        // untouched when its option is missing fails the test.
        char pattern[CRON_COMMAND_SIZE] = "stale";
        char encoding[CRON_COMMAND_SIZE] = "stale";
        int recursive = 7;
        cron.parseCommand(c.command, pattern, encoding, recursive);
        EXPECT_STREQ(pattern, c.pattern) << c.command;
        EXPECT_STREQ(encoding, c.encoding) << c.command;
        EXPECT_EQ(recursive, c.recursive) << c.command;
    }
}

using CronJobs = CronFixture;

/// A child process that takes locks (take reports which, and leaves them open) and holds them until it is killed.
/// While other threads run it is not started, and held() gives the reason.
class LockHolder {
public:
    // Returns only once the child has reported and closed its end of the pipe, so the locks are
    // already taken when the test goes on. If the fork is refused, held_ carries the reason, and a
    // test that compares held() shows it in its failure message.
    explicit LockHolder(const std::function<std::string()>& take) {
        int report[2];
        if (testsupport::forkRefused("LockHolder", held_) || pipe(report) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(report[0]);
            std::string held = take();
            // Closing the write end is what ends the parent's read loop. The child then sleeps
            // with its lock descriptors open, because a flock lock lasts only as long as its open
            // file does.
            if (write(report[1], held.data(), held.size()) == static_cast<ssize_t>(held.size()) && close(report[1]) == 0) {
                pause();
            }
            // Leaves without running exit handlers or destructors copied from the parent, and
            // keeps the child from returning into the test body.
            _exit(1);
        }
        // The parent has to drop its own write end first; while it stayed open, read would never
        // see the end of the pipe.
        close(report[1]);
        char text[64];
        ssize_t length;
        // The report may arrive in pieces, so it is collected until read returns 0. After a failed
        // fork the loop is skipped and held_ stays empty.
        while (pid_ > 0 && (length = read(report[0], text, sizeof text)) > 0) {
            held_.append(text, static_cast<size_t>(length));
        }
        close(report[0]);
    }
    // Killing the child closes its descriptors and so frees its locks; waiting for it leaves no
    // zombie behind.
    ~LockHolder() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int exitCode = -1;
            int signal = 0;
            testsupport::waitForChild(pid_, exitCode, signal);
        }
    }
    // A copy would kill and wait for the same child a second time.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    /// What take reported.
    const std::string& held() const { return held_; }

private:
    // Stays at -1 when no child was started. The destructor has to test for a positive value,
    // because kill with -1 signals every process the caller may reach.
    pid_t pid_ = -1;
    std::string held_;
};

// The collection has to match whole, so "docs" finds neither "docs2Update_5" nor "docUpdate_1".
// The task part does too: "Update_1" leaves out "docsUpdate_12", and the bare prefix "Update_"
// finds nothing. Results keep the order of the file.
TEST_F(CronJobs, MatchesJobNamesExactly) {
    writeJobs({"docsReindex_1", "docsUpdate_12", "docs2Update_5", "docUpdate_1", "docsUpdate_1"});
    CronBase cron;
    EXPECT_EQ(jobNames(cron, "docs", nullptr),
              (std::vector<std::string>{"docsReindex_1", "docsUpdate_12", "docsUpdate_1"}));
    EXPECT_EQ(jobNames(cron, "docs", "Update_1"), std::vector<std::string>{"docsUpdate_1"});
    EXPECT_EQ(jobNames(cron, "docs", "Update_"), std::vector<std::string>{});
    EXPECT_EQ(jobNames(cron, "nothing", nullptr), std::vector<std::string>{});
}

TEST_F(CronJobs, NumbersAcrossTheCollection) {
    CronBase cron;
    // No configuration file exists yet at this point; that counts as an empty schedule, not as an
    // error.
    EXPECT_EQ(cron.getNextNumber("docs", nullptr), 1);
    writeJobs({"docsReindex_1", "docsUpdate_3", "docs2Reindex_9"});
    // One above the highest number of the collection, whatever the task type: 1 and 3 give 4, and
    // the gap at 2 is not filled. The 9 of docs2 does not count for docs.
    EXPECT_EQ(cron.getNextNumber("docs", nullptr), 4);
    EXPECT_EQ(cron.getNextNumber("docs2", nullptr), 10);

    placeCron(cron);
    char time[] = " 02:15 ";
    char pattern[] = "*.txt";
    // The last argument, 1, asks for a new job, so the task is given without a number and gets the
    // next one. The blanks around the time do no harm, though verifyTime alone accepts five
    // characters only.
    EXPECT_EQ(cron.editCronEntry("docs", "Reindex", time, 65, pattern, "UTF-8", 0, 1), 0);
    EXPECT_EQ(jobNames(cron, "docs", nullptr),
              (std::vector<std::string>{"docsReindex_1", "docsUpdate_3", "docsReindex_4"}));
}

TEST_F(CronJobs, EditThenParseGivesTheValuesBack) {
    CronBase cron;
    placeCron(cron);
    char time[] = "23:05";
    char pattern[] = "  docs/*.html ";
    ASSERT_EQ(cron.editCronEntry("docs", "Update", time, 33, pattern, "ISO-8859-1", 1, 1), 0);
    char time2[] = "06:00";
    char pattern2[] = "*.pdf";
    // With 0 as the last argument the existing job is changed, so the task part has to carry its
    // number. Every value differs from the first edit, which shows that none of the old ones
    // survives.
    ASSERT_EQ(cron.editCronEntry("docs", "Update_1", time2, 2, pattern2, "UTF-8", 0, 0), 0);

    https_cron_conf_list* list = cron.get_cron_objs("docs", "Update_1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->next, nullptr);
    // The edit takes no user; this name is the one in the administration configuration that the
    // fixture writes.
    EXPECT_STREQ(list->obj->user, "webadmin");
    EXPECT_STREQ(list->obj->start_time, "06:00");
    EXPECT_STREQ(list->obj->days, "Mon ");
    EXPECT_EQ(list->obj->dir, nullptr);
    char readPattern[CRON_COMMAND_SIZE];
    char readEncoding[CRON_COMMAND_SIZE];
    int recursive = -1;
    cron.parseCommand(list->obj->command, readPattern, readEncoding, recursive);
    // The strings under list->obj are read before this call; parseCommand has put its results into
    // the local buffers, which stay usable afterwards.
    cron.free_cron_objs(list);
    EXPECT_STREQ(readPattern, "*.pdf");
    EXPECT_STREQ(readEncoding, "UTF-8");
    EXPECT_EQ(recursive, 0);
    EXPECT_EQ(jobNames(cron, "docs", nullptr), std::vector<std::string>{"docsUpdate_1"});
}

TEST_F(CronJobs, RemovesOneOrAllJobsOfACollection) {
    writeJobs({"docsReindex_1", "docsUpdate_2", "docs2Update_3"});
    CronBase cron;
    EXPECT_EQ(cron.removeCronEntry("docs", "Update_2"), 0);
    EXPECT_EQ(jobNames(cron, "docs", nullptr), std::vector<std::string>{"docsReindex_1"});
    EXPECT_EQ(cron.removeCronEntries("docs"), 0);
    EXPECT_EQ(jobNames(cron, "docs", nullptr), std::vector<std::string>{});
    EXPECT_EQ(jobNames(cron, "docs2", nullptr), std::vector<std::string>{"docs2Update_3"});

    // Without jobs of the collection nothing is written.
    std::string before = cronText();
    // The extra comment line makes any rewrite visible: the text has to come back byte for byte,
    // while the call still reports success.
    ASSERT_TRUE(testsupport::writeFile(cronPath(), before + "\n# kept as it is\n"));
    EXPECT_EQ(cron.removeCronEntries("docs"), 0);
    EXPECT_EQ(cronText(), before + "\n# kept as it is\n");
}

TEST_F(CronJobs, AConfigurationThatCannotBeReadIsNeverOverwritten) {
    writeJobs({"docsReindex_1"});
    std::string before = cronText();
    // Readable by nobody, though its directory lets nobody replace it.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
    ASSERT_EQ(chown(cronPath().c_str(), 65534, 65534), 0);
    // The owner may write but not read. An editor that took the failed read for an empty schedule
    // could still save over the jobs, so only its refusal protects them.
    ASSERT_EQ(chmod(cronPath().c_str(), 0200), 0);
    // Root passes permission checks, so the refusal shows only as another user. The switch happens
    // in a child to leave the test process its rights; exit code 9 marks a failed setup.
    auto result = testsupport::runInChild([] {
        if (!testsupport::becomeNobody()) {
            return 9;
        }
        CronBase cron;
        placeCron(cron);
        // What the configuration functions report decides nothing here.
        addReindexJob(cron);
        int code = cron.removeCronEntries("docs");
        printf("%d %s", code, cron.getCronErrMsg());
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "-8 cannot read the schedule configuration " + cronPath() + ": Permission denied");
    ASSERT_EQ(chmod(cronPath().c_str(), 0644), 0);
    EXPECT_EQ(cronText(), before);
}

TEST_F(CronJobs, AConfigurationThatMemoryCannotHoldIsNeverOverwritten) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory leaves no address space to cap";
#endif
    std::string jobs;
    for (int i = 1; i <= 40000; ++i) {
        jobs += "Job: docsReindex_" + std::to_string(i) + "\nCommand: c\nUser: u\nTime: 01:00\nDays: Sun\n\n";
    }
    ASSERT_TRUE(testsupport::writeFile(cronPath(), jobs));
    // The limit is lowered in a child because it would otherwise bind the rest of the test run.
    auto result = testsupport::runInChild([] {
        // Room for the call, not for the configuration's 2 MB.
        char statm[64] = {};
        int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        if (fd < 0 || read(fd, statm, sizeof statm - 1) <= 0) {
            return 9;
        }
        struct rlimit room;
        // The first field of statm is the address space in pages, and strtoul stops at the blank
        // after it. With 5000 pages of 4096 bytes in use, the cap is 20480000 + 1048576 = 21528576
        // bytes, which leaves 1 MB to grow.
        room.rlim_cur = room.rlim_max = strtoul(statm, nullptr, 10) * sysconf(_SC_PAGESIZE) + (size_t(1) << 20);
        CronBase cron;
        if (setrlimit(RLIMIT_AS, &room) != 0) {
            return 9;
        }
        int code = cron.removeCronEntries("docs");
        printf("%d %s", code, cron.getCronErrMsg());
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "-8 out of memory");
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long texts.
    EXPECT_TRUE(cronText() == jobs);
}

TEST_F(CronJobs, ReadingNeedsNoWriteAccess) {
    writeJobs({"docsReindex_1", "docsUpdate_2"});
    std::string before = cronText();
    const struct {
        const char* what;
        mode_t rootMode;
    } cases[] = {
        {"a server root the reader cannot write", 0755},
        {"a server root the reader cannot open, so not lock", 0711},
    };
    for (const auto& c : cases) {
        // Under 0711 the reader may pass through the directory to a file whose name it knows, but
        // may not open the directory itself.
        ASSERT_EQ(chmod(dir_.path().c_str(), c.rootMode), 0) << c.what;
        auto result = testsupport::runInChild([] {
            if (!testsupport::becomeNobody()) {
                return 9;
            }
            CronBase cron;
            placeCron(cron);
            for (const std::string& name : jobNames(cron, "docs")) {
                printf("%s ", name.c_str());
            }
            // The order in which the two arguments are evaluated is open; both calls are refused,
            // so the output is the same either way.
            printf("%d %d\n", addReindexJob(cron), cron.removeCronEntries("docs"));
            return 0;
        });
        EXPECT_EQ(result.exitCode, 0) << c.what;
        EXPECT_EQ(result.out, "docsReindex_1 docsUpdate_2 -8 -8\n") << c.what;
        EXPECT_EQ(cronText(), before) << c.what;
    }
}

TEST_F(CronJobs, ReadersShareTheLockAndEditorsHoldItAlone) {
    writeJobs({"docsReindex_1"});
    CronBase editor;
    ASSERT_EQ(editor.removeCronEntry("none", "Reindex"), 0);  // makes the lock file
    // Another process may take the lock only as the holder allows: shared (S) or exclusive (E).
    auto othersMay = [this] {
        // The child opens the lock file anew, since flock ties a lock to the open file: a fresh
        // one competes with the reader's lock even though the process was forked from it.
        return testsupport::runInChild([this] {
            UniqueFd file(open(lockPath().c_str(), O_RDONLY | O_CLOEXEC));
            bool shared = file.valid() && flock(file.get(), LOCK_SH | LOCK_NB) == 0;
            // Asks to turn the shared lock just taken into an exclusive one. Its own shared lock
            // is no obstacle, so a free file prints "SE" and one that a reader holds prints "S".
            bool exclusive = file.valid() && flock(file.get(), LOCK_EX | LOCK_NB) == 0;
            printf("%s%s", shared ? "S" : "", exclusive ? "E" : "");
            return 0;
        }).out;
    };
    CronBase reader;
    https_cron_conf_list* list = reader.get_cron_objs("docs", nullptr);
    ASSERT_NE(list, nullptr);
    // The shared lock lasts as long as the list does, not just for the call that made it. A list
    // that is never freed would keep editors out.
    EXPECT_EQ(othersMay(), "S");
    reader.free_cron_objs(list);
    EXPECT_EQ(othersMay(), "SE");
}

TEST_F(CronJobs, ALockAnotherEditorHoldsRefusesEditsInTimeAndLetsReadsGoOn) {
    writeJobs({"docsReindex_1"});
    std::string before = cronText();
    LockHolder editor([this] {
        // The descriptor is left open on purpose; closing it would give the lock back.
        int file = open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return std::string(file >= 0 && flock(file, LOCK_EX) == 0 ? "held" : "not held");
    });
    ASSERT_EQ(editor.held(), "held");

    CronBase cron;
    placeCron(cron);
    // The holder lets go only when it is killed at the end of the test, so an edit that waited
    // without limit would hang here.
    EXPECT_EQ(addReindexJob(cron), -8);
    EXPECT_EQ(cronText(), before);
    // A read that cannot get the shared lock still lists the jobs.
    EXPECT_EQ(jobNames(cron, "docs"), std::vector<std::string>{"docsReindex_1"});
}

TEST_F(CronJobs, NoOtherUserCanMakeAnEditWait) {
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    for (bool edited : {false, true}) {
        // Both rounds start without a lock file, including the second, which would otherwise find
        // the one left by the first. Writing the jobs again resets the numbering, so each round
        // expects docsReindex_2.
        unlink(lockPath().c_str());
        writeJobs({"docsReindex_1"});
        CronBase cron;
        placeCron(cron);
        if (edited) {
            ASSERT_EQ(cron.removeCronEntry("none", "Reindex"), 0);  // leaves the lock file behind
        }
        // nobody locks what it may open of the server root and the lock file, one "+" (held) or "-" each.
        LockHolder nobody([this] {
            if (!testsupport::becomeNobody()) {
                return std::string("not nobody");
            }
            std::string held;
            for (const std::string& path : {dir_.path(), lockPath()}) {
                int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                // flock needs no write access, so anyone who can open the directory for reading
                // can lock it exclusively. A failed open counts as "-". The expected "+-"
                // therefore means that the directory is locked and the lock file is out of reach,
                // and the edit has to succeed all the same.
                held += file >= 0 && flock(file, LOCK_EX | LOCK_NB) == 0 ? "+" : "-";
            }
            return held;
        });
        ASSERT_EQ(nobody.held(), "+-") << edited;
        EXPECT_EQ(addReindexJob(cron), 0) << edited;
        EXPECT_EQ(jobNames(cron, "docs"), (std::vector<std::string>{"docsReindex_1", "docsReindex_2"})) << edited;
    }
}

TEST_F(CronJobs, ALockFileThatIsNoRegularFileRefusesEditsAtOnce) {
    std::string elsewhere = dir_.file("elsewhere");
    const struct {
        const char* what;
        std::function<int(const std::string&)> make;
    } cases[] = {
        {"a link to a missing file", [&](const std::string& path) { return symlink(elsewhere.c_str(), path.c_str()); }},
        {"a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0600); }},
        {"a directory", [](const std::string& path) { return mkdir(path.c_str(), 0700); }},
    };
    for (const auto& c : cases) {
        writeJobs({"docsReindex_1"});
        std::string before = cronText();
        ASSERT_EQ(c.make(lockPath()), 0) << c.what;
        auto result = testsupport::runInChild([] {
            alarm(5);  // a hold that waits on what lies there ends here
            CronBase cron;
            placeCron(cron);
            printf("%d ", addReindexJob(cron));
            for (const std::string& name : jobNames(cron, "docs")) {
                printf("%s", name.c_str());
            }
            return 0;
        });
        EXPECT_EQ(result.exitCode, 0) << c.what;
        EXPECT_EQ(result.out, "-8 docsReindex_1") << c.what;
        EXPECT_EQ(cronText(), before) << c.what;
        // Opening the lock path with creation allowed and links followed would have made this
        // file.
        EXPECT_NE(access(elsewhere.c_str(), F_OK), 0) << c.what;
        // remove deletes files, links and empty directories alike, so one call clears up after all
        // three cases.
        ASSERT_EQ(remove(lockPath().c_str()), 0) << c.what;
    }
}

TEST_F(CronJobs, TheServerRootsOwnerEditsAfterRootDid) {
    writeJobs({"docsReindex_1"});
    ASSERT_EQ(chown(dir_.path().c_str(), testsupport::NOBODY_UID, testsupport::NOGROUP_GID), 0);
    CronBase cron;
    // Root makes the lock file in a directory that belongs to nobody. The edit below runs as
    // nobody and returns 0 only if that user can still take the lock.
    ASSERT_EQ(cron.removeCronEntry("none", "Reindex"), 0);  // makes the lock file
    auto result = testsupport::runInChild([] {
        if (!testsupport::becomeNobody()) {
            return 9;
        }
        CronBase owner;
        placeCron(owner);
        printf("%d", addReindexJob(owner));
        return 0;
    });
    EXPECT_EQ(result.out, "0");
    EXPECT_EQ(jobNames(cron, "docs"), (std::vector<std::string>{"docsReindex_1", "docsReindex_2"}));

    // A file of root's with another name, linked in as the lock file, stays root's.
    std::string other = dir_.file("other");
    ASSERT_TRUE(testsupport::writeFile(other, "x"));
    ASSERT_EQ(remove(lockPath().c_str()), 0);
    // A hard link gives one inode two names. Changing the owner through the lock path would show
    // in stat on the other name.
    ASSERT_EQ(link(other.c_str(), lockPath().c_str()), 0);
    EXPECT_EQ(cron.removeCronEntry("none", "Reindex"), 0);
    struct stat status;
    ASSERT_EQ(stat(other.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
}

// The directory belongs to nobody and the lock file to root, the situation in which an edit may
// hand the file over; listing jobs has to leave both owner and mode as they were.
TEST_F(CronJobs, AReadLeavesTheOwnerOfTheLockFileAlone) {
    writeJobs({"docsReindex_1"});
    ASSERT_EQ(chown(dir_.path().c_str(), testsupport::NOBODY_UID, testsupport::NOGROUP_GID), 0);
    ASSERT_TRUE(testsupport::writeFile(lockPath(), "secret"));
    ASSERT_EQ(chmod(lockPath().c_str(), 0600), 0);
    CronBase cron;
    EXPECT_EQ(jobNames(cron, "docs"), std::vector<std::string>{"docsReindex_1"});
    struct stat status;
    ASSERT_EQ(stat(lockPath().c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
    // The mask drops the file type bits from st_mode and keeps the permission, set-ID and sticky
    // bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(CronJobs, TwoObjectsOnOneThreadShareTheConfiguration) {
    writeJobs({"docsReindex_1", "newsUpdate_2"});
    auto result = testsupport::runInChild([] {
        alarm(10);  // a thread waiting for itself ends here rather than hanging the run
        CronBase first;
        CronBase second;
        placeCron(first);
        placeCron(second);
        https_cron_conf_list* docs = first.get_cron_objs("docs", nullptr);
        // The first list is still held here, so the second object has to join that hold instead of
        // waiting for it. getNextNumber then reads while both lists are alive and finds 2, hence
        // 3.
        https_cron_conf_list* news = second.get_cron_objs("news", nullptr);
        printf("%s %s %d\n", docs ? docs->name : "-", news ? news->name : "-", second.getNextNumber("news", nullptr));
        // Lists of this thread still point into the configuration: no edit meanwhile.
        printf("%d %d\n", addReindexJob(second, "news"), first.removeCronEntries("docs"));
        // Both lists have to go before an edit is let through; the -8 results above came while
        // they were held.
        first.free_cron_objs(docs);
        second.free_cron_objs(news);
        printf("%d\n", addReindexJob(second, "news"));
        for (const std::string& name : jobNames(first, "news")) {
            printf("%s ", name.c_str());
        }
        return 0;
    });
    // A signal of 0 shows that the alarm did not end the child.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "docsReindex_1 newsUpdate_2 3\n-8 -8\n0\nnewsUpdate_2 newsReindex_3 ");
}

// The time is checked before anything is saved: the edit passes on verifyTime's -4, and the
// configuration file, which the fixture does not create, is still absent afterwards.
TEST_F(CronJobs, ABadTimeWritesNothing) {
    CronBase cron;
    placeCron(cron);
    char time[] = "24:00";
    char pattern[] = "";
    EXPECT_EQ(cron.editCronEntry("docs", "Reindex", time, 1, pattern, "", 0, 1), -4);
    EXPECT_STREQ(cron.getCronErrMsg(), "Invalid time.\nEnter time in 23:59 format.");
    EXPECT_FALSE(testsupport::fileExists(cronPath()));
}

}  // namespace
