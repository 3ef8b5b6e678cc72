// The configuration readers in a server root of nobody's, where nobody puts a
// FIFO at the name of the file that a reader reads.
#include "adminserv/admin_vars.h"
#include "adminserv/obj_conf.h"
#include "adminserv/server_xml.h"
#include "webcore/cron_conf.h"
#include "webdav/dav_admin_locks.h"

#include "server_root_readers.h"
#include "support/child_process.h"
#include "support/isolation.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A child's result comes back as printed text, so a pointer is turned into a word that can be
// compared with the expected answer.
std::string textOrNull(const void* found, const char* text) {
    return found ? text : "(null)";
}

}  // namespace

TEST(ServerRootFifo, EveryReaderRefusesAFifoWithoutWaiting) {
    testsupport::TempDir dir;
    // The directory belongs to nobody so that this user can create the FIFOs in it.
    ASSERT_EQ(chown(dir.path().c_str(), testsupport::NOBODY_UID, testsupport::NOGROUP_GID), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string db = dir.file("locks.db");
    const struct {
        const char* file;
        std::function<std::string()> read;  ///< in a child, with the file's variable set
        std::string answer;
    } cases[] = {
        {"cron.conf", [] { return std::to_string(https_cron_conf_read()); }, "-1"},
        {"admserv.conf", [] { return textOrNull(get_vradm_var("User"), "a value"); }, "(null)"},
        {"obj.conf", [] { return textOrNull(list_pblocks(1, "default", "NameTrans", "pfx2dir"), "a list"); }, "(null)"},
        {"web1/server.xml", [] { return textOrNull(grab_docroot_from_xml("$docroot"), "a root"); }, "(null)"},
        {"locks.db",
         [&] {
             orws_dav_lock* locks = nullptr;
             char* error = nullptr;
             // This reader takes its path as an argument, so it needs no environment variable,
             // unlike the other four.
             int result = orws_dav_admin_get_direct_locks_for_uri(db.c_str(), "/dav/a", &locks, &error);
             return std::to_string(result) + " " + (error ? error : "(no error)");
         },
         "-1 cannot read lock database " + db + ": Invalid argument"},
    };
    // Set here because pointReadersAt covers only the administration server's files.
    setenv("WEBCORE_CRON_CONF", dir.file("cron.conf").c_str(), 1);
    pointReadersAt(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Nothing opens the FIFO for writing, so a plain blocking open for reading would wait
        // forever.
        ASSERT_TRUE(testsupport::makeFifoAsNobody(dir.file(c.file)));
        testsupport::ChildResult child = testsupport::runInChild([&] {
            // SIGALRM ends a child that still waits after 30 seconds, which turns a hang into a
            // failed check of the exit code instead of a test run that never finishes.
            alarm(30);
            printf("%s", c.read().c_str());
            return 0;
        });
        EXPECT_EQ(child.exitCode, 0) << "signal " << child.signal << " (14: still waiting after 30 s)";
        // Each reader must report the FIFO as a failure in its own way: -1, a null pointer, or an
        // error text.
        EXPECT_EQ(child.out, c.answer);
    }
}
