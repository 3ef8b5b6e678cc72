/*
 * Checks how the address, administrator and domain of a configuration directory are read from and
 * written to three files below a server root, and the line replacement tested at the end with the
 * same error codes. ServerRoot lays out the files, readInfo collects the three outputs into an
 * Info for comparison, and the writing tests compare whole files, so that lost or doubled lines
 * show. Reading has an order of preference among the files, while writing puts each value into one
 * fixed file.
 */
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/answer_keys.h"
#include "foundation/config_lines.h"
#include "foundation/connection_files.h"
#include "foundation/library_memory.h"
#include "foundation/make_directories.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "returned_text.h"

namespace {

using foundationtest::taken;

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

/// A server root with the given connection files (empty content: no file).
class ServerRoot : public TempDir {
public:
    // The directory must exist before the files are written into it.
    ServerRoot(const std::string& ldapConf, const std::string& dbswitchConf, const std::string& dsConf) {
        makeDirectories(file("shared/config").c_str(), 0755);
        for (auto [name, content] : {std::pair{LDAP_CONF, ldapConf}, {DBSWITCH_CONF, dbswitchConf}, {DS_CONF, dsConf}}) {
            if (!content.empty()) {
                writeFile(file(name), content);
            }
        }
    }
};

struct Info {
    std::string url, adminId, adminDomain;
    bool operator==(const Info& other) const {
        return url == other.url && adminId == other.adminId && adminDomain == other.adminDomain;
    }
};

// Lets a failed comparison print the three fields instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Info& info) {
    return out << "{" << info.url << " | " << info.adminId << " | " << info.adminDomain << "}";
}

Info readInfo(const TempDir& root) {
    // Outputs start as null, and a value that is not found is expected to come back as "(null)"
    // from taken.
    char *url = nullptr, *adminId = nullptr, *adminDomain = nullptr;
    readConfigDirectoryInfo(root.path().c_str(), &url, &adminId, &adminDomain);
    return Info{taken(url), taken(adminId), taken(adminDomain)};
}

// The prefix and the line at the same position belong together, so both lists need the same
// length.
int replaceIn(const std::string& path, std::initializer_list<const char*> prefixes,
              std::initializer_list<const char*> lines) {
    std::vector<const char*> p(prefixes), l(lines);
    // The arrays carry no count; the null pointer at the end of each marks where it stops.
    p.push_back(nullptr);
    l.push_back(nullptr);
    return replaceConfigLines(p.data(), l.data(), path.c_str());
}

mode_t modeOf(const std::string& path) {
    struct stat status;
    // The mask keeps the permission bits and the set-ID and sticky bits. A missing file gives 0.
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

}  // namespace

TEST(ConnectionFiles, WhichFileWins) {
    // In the first case LDAP_CONF holds all three values and the other two files are ignored. In
    // the second it has only the administrator, so the URL comes from the "directory default"
    // line, and the domain "ou=Example, o=VelmoraRoot" is cut down to "Example". A domain without
    // ou= is taken as it stands.
    struct Case {
        const char* ldapConf;
        const char* dbswitchConf;
        const char* dsConf;
        Info expected;
    } cases[] = {
        {"ConfigURL ldap://config:389/o=VelmoraRoot\nadmnm  admin\nAdminDomain: fromldap\n",
         "directory default ldap://switch:389/o=VelmoraRoot\n", "AdminDomain: ou=FromDs, o=VelmoraRoot\n",
         {"ldap://config:389/o=VelmoraRoot", "admin", "fromldap"}},
        {"admnm cn=Directory Manager\n", "directory default ldap://switch:389/o=VelmoraRoot\n",
         "AdminDomain:ou=Example, o=VelmoraRoot\n",
         {"ldap://switch:389/o=VelmoraRoot", "cn=Directory Manager", "Example"}},
        {"", "", "AdminDomain: plain.example\n", {"(null)", "(null)", "plain.example"}},
        {"", "", "", {"(null)", "(null)", "(null)"}},
    };
    for (const Case& c : cases) {
        ServerRoot root(c.ldapConf, c.dbswitchConf, c.dsConf);
        EXPECT_EQ(readInfo(root), c.expected) << c.ldapConf << c.dbswitchConf << c.dsConf;
    }
}

TEST(ConnectionFiles, EscapesOfAnLdapUrlAreDecoded) {
    ServerRoot ldapUrl("ConfigURL ldap://config:389/o%3DExample%2C%20o%3Da%3Ab%2Fc\n", "", "");
    // %3D, %2C, %20, %3A and %2F become =, comma, space, colon and slash.
    EXPECT_EQ(readInfo(ldapUrl).url, "ldap://config:389/o=Example, o=a:b/c");
    ServerRoot otherUrl("ConfigURL http://config/%41\n", "", "");
    // Only the scheme differs in kind here: %41 would decode to A, but an http URL is returned
    // unchanged.
    EXPECT_EQ(readInfo(otherUrl).url, "http://config/%41");
}

TEST(ConnectionFiles, OnlyTheRequestedOutputsAreFilled) {
    ServerRoot root("admnm admin\n", "", "");
    char* adminId = nullptr;
    readConfigDirectoryInfo(root.path().c_str(), nullptr, &adminId, nullptr);
    EXPECT_EQ(taken(adminId), "admin");
    // The output must be reset even when no root is given, since a caller would otherwise go on to
    // use or free a pointer the call never set.
    char stale[] = "stale";
    char* url = stale;
    readConfigDirectoryInfo(nullptr, &url, nullptr, nullptr);
    EXPECT_EQ(url, nullptr);
}

TEST(ConnectionFiles, WritingTwiceLeavesOneLineAndTheOtherLines) {
    ServerRoot root("ConfigURL ldap://config:389/o=VelmoraRoot\r\nADMNM old\nserver line\n",
                    "# comment\ndirectory default ldap://old:389/o=VelmoraRoot\n", "other: x\n");
    chmod(root.file(LDAP_CONF).c_str(), 0640);
    // The second round must find the lines of the first and replace them; a writer that only
    // appended would leave two.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(writeConfigDirectoryInfo(root.path().c_str(), "ldap://new:389/o=VelmoraRoot", "cn=admin", "Example"),
                  0);
    }
    // ADMNM is matched regardless of case and replaced in its place, and the line ending in a
    // carriage return and line feed keeps both.
    EXPECT_EQ(readFile(root.file(LDAP_CONF)), "ConfigURL ldap://config:389/o=VelmoraRoot\r\nadmnm  cn=admin\nserver line\n");
    EXPECT_EQ(readFile(root.file(DBSWITCH_CONF)), "# comment\ndirectory default ldap://new:389/o=VelmoraRoot\n");
    EXPECT_EQ(readFile(root.file(DS_CONF)), "other: x\nAdminDomain:Example\n");
    // The bits set before the two rewrites are still there, so a new file put in place of the old
    // one has to take them over.
    EXPECT_EQ(modeOf(root.file(LDAP_CONF)), 0640u);
    // ConfigURL is never written, and the reader still prefers it.
    EXPECT_EQ(readInfo(root), (Info{"ldap://config:389/o=VelmoraRoot", "cn=admin", "Example"}));
}

TEST(ConnectionFiles, TheDomainLineIsKeyedByTheAnswersName) {
    ServerRoot root("", "", "");
    EXPECT_EQ(writeConfigDirectoryInfo(root.path().c_str(), nullptr, nullptr, "Example"), 0);
    EXPECT_EQ(readFile(root.file(DS_CONF)), std::string(DS_ADMIN_DOMAIN) + ":Example\n");
    EXPECT_STREQ(DS_ADMIN_DOMAIN, "AdminDomain");
    // Joining the three constants checks that they are "1", "2" and "3" in this order.
    EXPECT_EQ(std::string(EXPRESS_TYPE) + TYPICAL_TYPE + CUSTOM_TYPE, "123");
}

TEST(ConnectionFiles, NullValuesLeaveTheirFilesAlone) {
    ServerRoot root("admnm keep\n", "", "");
    EXPECT_EQ(writeConfigDirectoryInfo(root.path().c_str(), nullptr, nullptr, "Example"), 0);
    EXPECT_EQ(readFile(root.file(LDAP_CONF)), "admnm keep\n");
    // A null value does not even create an empty file.
    EXPECT_FALSE(testsupport::fileExists(root.file(DBSWITCH_CONF)));
    EXPECT_EQ(readFile(root.file(DS_CONF)), "AdminDomain:Example\n");
}

TEST(ConnectionFiles, FirstFailureIsReportedAndTheOtherFilesWritten) {
    ServerRoot root("", "", "");
    mkdir(root.file(DBSWITCH_CONF).c_str(), 0755);  // cannot be read as a file
    // The failing file does not end the call: the other two hold their new lines, and the code of
    // the failure is still returned.
    EXPECT_EQ(writeConfigDirectoryInfo(root.path().c_str(), "ldap://h:389/", "admin", "Example"),
              REPLACE_LINES_UNREADABLE);
    EXPECT_EQ(readFile(root.file(LDAP_CONF)), "admnm  admin\n");
    EXPECT_EQ(readFile(root.file(DS_CONF)), "AdminDomain:Example\n");

    // Without the shared/config directory the file cannot be created. A missing file alone is no
    // read error, hence the other code.
    TempDir noConfig;
    EXPECT_EQ(writeConfigDirectoryInfo(noConfig.path().c_str(), "ldap://h:389/", nullptr, nullptr),
              REPLACE_LINES_UNWRITABLE);
}

TEST(ReplaceConfigLines, ReplacesEveryMatchIgnoringCaseAndAppendsTheRest) {
    TempDir dir;
    std::string path = dir.file("conf");
    writeFile(path, "Port 1\nkeep me\nport 2\nPORTABLE 3\nlast line");
    // The blank in "port " keeps PORTABLE from matching, while Port and port both match and each
    // is replaced. "last line" receives the line break it lacked before the two unmatched lines
    // are appended.
    EXPECT_EQ(replaceIn(path, {"port ", "host ", "user "}, {"port 389", "host h", "user u"}), 0);
    EXPECT_EQ(readFile(path), "port 389\nkeep me\nport 389\nPORTABLE 3\nlast line\nhost h\nuser u\n");
}

TEST(ReplaceConfigLines, FirstMatchingPrefixDecides) {
    TempDir dir;
    std::string path = dir.file("conf");
    writeFile(path, "admnm x\n");
    // "adm" already claims the line, so "admnm" matches nothing and its line is appended.
    EXPECT_EQ(replaceIn(path, {"adm", "admnm"}, {"first", "second"}), 0);
    EXPECT_EQ(readFile(path), "first\nsecond\n");
}

TEST(ReplaceConfigLines, MissingFileIsCreatedWithTheNewLine) {
    TempDir dir;
    std::string path = dir.file("new.conf");
    EXPECT_EQ(replaceIn(path, {"admnm"}, {"admnm  admin"}), 0);
    EXPECT_EQ(readFile(path), "admnm  admin\n");
}

TEST(ReplaceConfigLines, FailuresLeaveTheFileUntouched) {
    TempDir dir;
    EXPECT_EQ(replaceIn(dir.path(), {"a"}, {"a b"}), REPLACE_LINES_UNREADABLE);
    EXPECT_EQ(replaceIn(dir.file("missing/conf"), {"a"}, {"a b"}), REPLACE_LINES_UNWRITABLE);
    EXPECT_FALSE(testsupport::fileExists(dir.file("missing")));
}

TEST(ReplaceConfigLines, LongLinesStayWhole) {
    TempDir dir;
    std::string path = dir.file("conf");
    // A line split by a fixed buffer could be taken for several lines, so long ones stand before
    // and after the match.
    std::string longLine = std::string(50000, 'x') + "\n";
    writeFile(path, longLine + "key old\n" + longLine);
    EXPECT_EQ(replaceIn(path, {"key"}, {"key new"}), 0);
    EXPECT_EQ(readFile(path), longLine + "key new\n" + longLine);
}

TEST(ReplaceConfigLines, TheRewrittenFileKeepsItsOwnerAndLosesNoBits) {
    TempDir dir;
    std::string path = dir.file("ldap.conf");
    writeFile(path, "admnm old\n");
    // Giving a file away takes root, so the test stops here for another user. It comes before
    // chmod because a change of owner can clear set-ID bits.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    chmod(path.c_str(), 02640);
    EXPECT_EQ(replaceIn(path, {"admnm"}, {"admnm  new"}), 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // setgid is not carried over
}

TEST(ReplaceConfigLines, ANewLineHoldingALineBreakIsRefused) {
    TempDir dir;
    std::string path = dir.file("ldap.conf");
    writeFile(path, "admnm old\n");
    // Written as it stands, this text would add a ConfigURL line of its own, which the reader
    // prefers to the other source of the URL. The call must refuse it and leave the old content.
    EXPECT_EQ(replaceIn(path, {"admnm"}, {"admnm  x\nConfigURL ldap://evil/"}), REPLACE_LINES_UNWRITABLE);
    EXPECT_EQ(readFile(path), "admnm old\n");
    ServerRoot root("admnm old\n", "", "");
    // A lone carriage return counts as a line break too.
    EXPECT_EQ(writeConfigDirectoryInfo(root.path().c_str(), nullptr, "x\rConfigURL ldap://evil/", nullptr),
              REPLACE_LINES_UNWRITABLE);
    EXPECT_EQ(readFile(root.file(LDAP_CONF)), "admnm old\n");
}
