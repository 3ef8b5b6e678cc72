/*
 * Checks listing and clearing of WebDAV locks in a tab-separated text database. A lookup hands the
 * caller a linked list of locks or an error text, and each has its own destroy function. A clear
 * rewrites the database file, so its results are checked through a new lookup and through the
 * file's text.
 */
#include "webdav/dav_admin_locks.h"

#include "support/file_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The lines differ on purpose: the second lock has an empty token and no owner, the last has a
// token but no owner, and /docs is the parent of the other locks' path.
const char lockDatabase[] =
    "# url\tscope\texpiry\ttoken\towner\n"
    "/docs/a.html\t0\t0\t00112233445566778899aabbccddeeff\tjane\n"
    "/docs/a.html\t2\t1700000000\t\n"
    "/docs\t1\t0\tffeeddccbbaa99887766554433221100\tjoe\n"
    "/docs/a.html\t1\t5\t0123456789abcdef0123456789abcdef\n";

class DavLocks : public ::testing::Test {
protected:
    // Written anew for each test, because clearing changes the file.
    void SetUp() override { ASSERT_TRUE(testsupport::writeFile(db, lockDatabase)); }

    testsupport::TempDir dir;
    std::string db = dir.file("locks.db");
};

int countLocks(const char* path, const char* uri) {
    orws_dav_lock* locks = nullptr;
    char* error = nullptr;
    orws_dav_admin_get_direct_locks_for_uri(path, uri, &locks, &error);
    int count = 0;
    for (orws_dav_lock* lock = locks; lock; lock = lock->next) {
        ++count;
    }
    // Either pointer can still be null here, so both destroy functions are also called with null.
    orws_dav_admin_destroy_locks_memory(locks);
    orws_dav_admin_destroy_errmsg_memory(error);
    return count;
}

}  // namespace

TEST_F(DavLocks, ListsOnlyTheDirectLocksOfTheUriInFileOrder) {
    orws_dav_lock* locks = nullptr;
    char* error = nullptr;
    // The lock on /docs has to stay out of the list although it belongs to the parent path; only
    // an equal url counts as direct.
    ASSERT_EQ(0, orws_dav_admin_get_direct_locks_for_uri(db.c_str(), "/docs/a.html", &locks, &error));
    EXPECT_EQ(nullptr, error);
    ASSERT_NE(nullptr, locks);
    EXPECT_EQ(0, locks->scope);
    EXPECT_EQ(0, locks->expiry);
    EXPECT_STREQ("/docs/a.html", locks->url);
    EXPECT_STREQ("jane", locks->owner);
    char text[ORWS_DAV_LOCKTOKEN_TEXT_SIZE];
    ASSERT_NE(nullptr, locks->token);
    // The file holds the token as 32 plain hexadecimal digits, and the formatted text groups them
    // 8-4-4-4-12.
    orws_dav_admin_format_locktoken(text, locks->token);
    EXPECT_STREQ("00112233-4455-6677-8899-aabbccddeeff", text);

    orws_dav_lock* second = locks->next;
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2, second->scope);
    EXPECT_EQ(1700000000, second->expiry);
    // An empty token field and a missing owner field both come back as null pointers.
    EXPECT_EQ(nullptr, second->token);
    EXPECT_EQ(nullptr, second->owner);
    ASSERT_NE(nullptr, second->next);
    EXPECT_EQ(nullptr, second->next->next);
    orws_dav_admin_destroy_locks_memory(locks);
}

TEST_F(DavLocks, UriWithoutLocksGivesNoListAndNoError) {
    orws_dav_lock* locks = nullptr;
    char* error = nullptr;
    // Finding no locks returns 0 and leaves both pointers null, so a caller can tell it from a
    // failure, which returns -1 with a text.
    EXPECT_EQ(0, orws_dav_admin_get_direct_locks_for_uri(db.c_str(), "/other", &locks, &error));
    EXPECT_EQ(nullptr, locks);
    EXPECT_EQ(nullptr, error);
}

TEST_F(DavLocks, MissingDatabaseSetsAnErrorText) {
    orws_dav_lock* locks = nullptr;
    char* error = nullptr;
    std::string missing = dir.file("none.db");
    EXPECT_EQ(-1, orws_dav_admin_get_direct_locks_for_uri(missing.c_str(), "/docs", &locks, &error));
    ASSERT_NE(nullptr, error);
    EXPECT_EQ("cannot read lock database " + missing + ": No such file or directory", std::string(error));
    orws_dav_admin_destroy_errmsg_memory(error);
    EXPECT_EQ(-1, orws_dav_admin_clear_direct_locks_for_uri(missing.c_str(), "/docs", nullptr, &error));
    orws_dav_admin_destroy_errmsg_memory(error);
    // A failed clear must not create the database as a side effect.
    EXPECT_FALSE(testsupport::fileExists(missing));
}

TEST_F(DavLocks, ClearRemovesTheLockWithTheTokenOrEveryDirectLock) {
    char* error = nullptr;
    // The token is given in its hyphenated form while the file holds it without hyphens. It names
    // the last line, so two of the three direct locks remain.
    ASSERT_EQ(0, orws_dav_admin_clear_direct_locks_for_uri(db.c_str(), "/docs/a.html",
                                                           "01234567-89ab-cdef-0123-456789abcdef", &error));
    EXPECT_EQ(nullptr, error);
    EXPECT_EQ(2, countLocks(db.c_str(), "/docs/a.html"));
    ASSERT_EQ(0, orws_dav_admin_clear_direct_locks_for_uri(db.c_str(), "/docs/a.html", "", &error));
    EXPECT_EQ(0, countLocks(db.c_str(), "/docs/a.html"));
    // The comment line and the lock of the other path survive both rewrites unchanged.
    EXPECT_EQ("# url\tscope\texpiry\ttoken\towner\n"
              "/docs\t1\t0\tffeeddccbbaa99887766554433221100\tjoe\n",
              testsupport::readFile(db));
}
