#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <new>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/loopback_listener.h"
#include "support/temp_dir.h"
#include "webadmin-native/search_config.h"

// Xerces-C 3.2.4 loses a declaration made while reading the prolog of every document that
// names an external document type (our parser and document are released).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:xercesc_3_2::XMLScanner::scanProlog\n";
}

namespace {

/// The CGI environment of one virtual server in tests/fixtures/webadmin-native/servers.
void selectServer(const char* instance, const char* classId = "vsclass1", const char* vsId = "vs1") {
    setenv("ADMSERV_SERVERS_DIR", testsupport::fixturePath("webadmin-native/servers").c_str(), 1);
    setenv("SERVER_NAMES", instance, 1);
    classId ? setenv("CLASS_NAME", classId, 1) : unsetenv("CLASS_NAME");
    vsId ? setenv("VS_ID", vsId, 1) : unsetenv("VS_ID");
}

/// The collection names, or {"(none)"} for a NULL list.
std::vector<std::string> collections() {
    char** list = grab_collectionInfo_fromxml();
    if (!list) {
        return {"(none)"};
    }
    std::vector<std::string> names;
    for (char** name = list; *name; ++name) {
        names.emplace_back(*name);
    }
    freeCollectionList(list);
    return names;
}

TEST(SearchCollections, OfTheVirtualServer) {
    std::vector<std::string> thirteen;
    for (int i = 1; i <= 13; ++i) {
        thirteen.push_back("c" + std::to_string(i));
    }
    const struct {
        const char* instance;
        const char* classId;
        const char* vsId;
        std::vector<std::string> names;
    } cases[] = {
        {"one-vs", "vsclass1", "vs1", {"docs", "manuals"}},
        {"one-vs", "vsclass1", "vs2", {"(none)"}},
        {"one-vs", "other", "vs1", {"(none)"}},
        {"one-vs", nullptr, "vs1", {"(none)"}},
        {"one-vs", "vsclass1", nullptr, {"(none)"}},
        {"several", "shared", "vs1", {"first", "second", "third"}},
        {"several", "shared", "vs2", {"vs2-only"}},
        {"several", "other", "vs1", {"wrong-class"}},
        {"several", "shared", "vs3", {"(none)"}},    // only the first class of an id is searched
        {"several", "shared", "nested", {"(none)"}}, // not a direct child of the class
        {"none", "vsclass1", "vs1", {"(none)"}},
        {"missing-attributes", "vsclass1", "vs1", {"", "named"}},
        {"missing-attributes", "vsclass1", "", {"of-a-server-without-id"}},
        {"no-dtd", "vsclass1", "vs1", {"docs"}},
        {"with-dtd", "vsclass1", "vs1", {"docs"}},
        {"thirteen", "vsclass1", "vs1", thirteen},
        {"hostile", "vsclass1", "vs1", {"a\"><script>x&y", "caf\xc3\xa9"}},
        {"absent", "vsclass1", "vs1", {"(none)"}},
        {"../servers/one-vs", "vsclass1", "vs1", {"(none)"}},
    };
    for (const auto& c : cases) {
        selectServer(c.instance, c.classId, c.vsId);
        EXPECT_EQ(collections(), c.names) << c.instance << " " << (c.classId ? c.classId : "-") << " "
                                          << (c.vsId ? c.vsId : "-");
    }
}

TEST(SearchCollections, AFileThatDoesNotParseGivesNoneAndIsReported) {
    for (const char* instance : {"malformed", "missing-dtd"}) {
        selectServer(instance);
        testing::internal::CaptureStderr();
        EXPECT_EQ(collections(), std::vector<std::string>{"(none)"}) << instance;
        std::string reported = testing::internal::GetCapturedStderr();
        EXPECT_NE(reported.find("srchutil::getVSNode: Error parsing " + testsupport::fixturePath("webadmin-native/servers/") + instance + "/server.xml: "),
                  std::string::npos)
            << reported;
    }
}

/// A web server on 127.0.0.1 that counts the connections made to it and
/// answers each with a small DTD. It serves from a process of its own, so that
/// the test stays on one thread and may fork children that read documents.
class CountingListener {
public:
    CountingListener() {
        socket_ = testsupport::listenOnLoopback("counting listener", &port_);
        void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        connections_ = new (shared) std::atomic<int>(0);
        server_ = fork();
        if (server_ == 0) {
            serve();
        }
    }
    ~CountingListener() {
        kill(server_, SIGKILL);
        waitpid(server_, nullptr, 0);
        munmap(connections_, sizeof(std::atomic<int>));
        close(socket_);
    }

    int port() const { return port_; }
    int connections() const { return *connections_; }

private:
    /// System calls only; ends with the test.
    [[noreturn]] void serve() {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) {
            int client = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            ++*connections_;
            char request[4096];
            (void)!read(client, request, sizeof request);
            const char answer[] = "HTTP/1.0 200 OK\r\nContent-Type: application/xml-dtd\r\n\r\n<!ENTITY fetched 'yes'>\n";
            (void)!write(client, answer, sizeof answer - 1);
            close(client);
        }
    }

    int socket_ = -1;
    int port_ = 0;
    std::atomic<int>* connections_ = nullptr;
    pid_t server_ = -1;
};

/// Copies tests/fixtures/webadmin-native/hostile-xml/<name> into servers/<name>
/// under the directory, with @DIR@ standing for the directory and @PORT@ for the port.
void plantServer(const testsupport::TempDir& dir, const std::string& name, int port) {
    mkdir(dir.file("servers").c_str(), 0755);
    ASSERT_EQ(mkdir(dir.file("servers/" + name).c_str(), 0755), 0);
    for (const char* file : {"server.xml", "server.dtd"}) {
        std::string text = testsupport::readFile(testsupport::fixturePath("webadmin-native/hostile-xml/" + name + "/" + file));
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"@DIR@", dir.path()},
                                          std::pair<std::string, std::string>{"@PORT@", std::to_string(port)}}) {
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
                text.replace(at, mark.size(), value);
            }
        }
        if (!text.empty()) {
            ASSERT_TRUE(testsupport::writeFile(dir.file("servers/" + name + "/" + file), text));
        }
    }
}

/// The collections, one a line, read in a child that may take 20 seconds;
/// the last line is how far the child's resident memory grew, in KB, past
/// what reading a small document takes.
testsupport::ChildResult collectionsInChild() {
    return testsupport::runInChild([] {
        alarm(20);
        const std::string small = "<SERVER><VSCLASS id='vsclass1'><VS id='vs1'/></VSCLASS></SERVER>";
        DOM_Node warm = srchutil::findVSNode("/small/server.xml", &small, "vsclass1", "vs1");
        rusage before;
        getrusage(RUSAGE_SELF, &before);
        for (const std::string& name : collections()) {
            printf("%s\n", name.c_str());
        }
        rusage after;
        getrusage(RUSAGE_SELF, &after);
        printf("%ld\n", after.ru_maxrss - before.ru_maxrss);
        return 0;
    });
}

TEST(SearchCollections, NothingOutsideTheDocumentAndItsOwnDtdIsRead) {
    testsupport::TempDir dir;
    const std::string secret = "root-only-secret-5e1f";
    ASSERT_TRUE(testsupport::writeFile(dir.file("secret"), secret));
    ASSERT_EQ(chmod(dir.file("secret").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    CountingListener listener;
    ASSERT_NE(listener.port(), 0);
    const struct {
        const char* name;
        const char* collections;  ///< one a line; "(none)" when it does not parse
        const char* reported;     ///< what standard error begins with after the path
    } cases[] = {
        {"entity-reads-a-local-file", "docs\n\n", ""},
        {"entity-names-a-missing-file", "docs\n", ""},
        {"dtd-over-http", "docs\n", ""},
        {"entity-fetched-over-http", "docs\n", ""},
        {"dtd-is-a-fifo", "docs\n", ""},
        {"own-dtd-is-a-fifo", "(none)\n", "the document type definition server.dtd cannot be read (not a regular file)"},
        {"nested-entities", "(none)\n", "parser has encountered more than '100' entity expansions"},
    };
    for (const auto& c : cases) {
        plantServer(dir, c.name, listener.port());
        if (std::string(c.name) == "own-dtd-is-a-fifo") {
            ASSERT_EQ(mkfifo(dir.file("servers/own-dtd-is-a-fifo/server.dtd").c_str(), 0600), 0);
        }
        setenv("ADMSERV_SERVERS_DIR", dir.file("servers").c_str(), 1);
        setenv("SERVER_NAMES", c.name, 1);
        setenv("CLASS_NAME", "vsclass1", 1);
        setenv("VS_ID", "vs1", 1);
        testsupport::ChildResult read = collectionsInChild();
        EXPECT_EQ(read.exitCode, 0) << c.name << " signal " << read.signal;
        if (read.exitCode != 0) {
            continue;
        }
        size_t last = read.out.rfind('\n', read.out.size() - 2);
        std::string names = read.out.substr(0, last + 1);
        EXPECT_TRUE(names == c.collections) << c.name << ": " << names.substr(0, 200);
        // Bounded by the input: far below what the nested entities grow to.
        EXPECT_LT(std::stol(read.out.substr(last + 1)), 16 * 1024) << c.name << ": " << read.out.substr(last + 1);
        std::string report = "srchutil::getVSNode: Error parsing " + dir.file("servers/") + c.name + "/server.xml: ";
        if (std::string(c.collections) == "(none)\n") {
            EXPECT_EQ(read.err.rfind(report + c.reported, 0), 0u) << c.name << ": " << read.err;
        } else {
            EXPECT_EQ(read.err, "") << c.name;
        }
        for (const std::string& hidden : {secret, std::string("no-such-secret-dir"), dir.path() + "/fifo"}) {
            EXPECT_EQ(read.out.find(hidden), std::string::npos) << c.name;
            EXPECT_EQ(read.err.find(hidden), std::string::npos) << c.name;
        }
    }
    EXPECT_EQ(listener.connections(), 0);
}

/// The collection list of the schedule page, written by its driver from the
/// server configuration of the instance; the last line of out is the driver's
/// peak resident memory in KB.
testsupport::ChildResult collectionListPage(const testsupport::TempDir& dir, const std::string& instance) {
    setenv("ADMSERV_SERVERS_DIR", dir.file("servers").c_str(), 1);
    setenv("SERVER_NAMES", instance.c_str(), 1);
    setenv("CLASS_NAME", "vsclass1", 1);
    setenv("VS_ID", "vs1", 1);
    return testsupport::runInChild([] {
        pid_t page = fork();
        if (page == 0) {
            execl(SCHEDULE_PAGE_DRIVER, SCHEDULE_PAGE_DRIVER, "-", "-", "collections", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (page < 0 || wait4(page, &status, 0, &usage) != page || !WIFEXITED(status)) {
            return 1;
        }
        printf("%ld\n", usage.ru_maxrss);
        return WEXITSTATUS(status);
    });
}

/// A server configuration whose virtual server vs1 has the collection
/// named name, preceded by the DOCTYPE and followed by other virtual servers.
std::string serverXml(const std::string& doctype, const std::string& name, const std::string& others = "") {
    return doctype + "<SERVER><VSCLASS id=\"vsclass1\"><VS id=\"vs1\"><SEARCH><SEARCHCOLLECTION name=\"" + name +
           "\"/></SEARCH></VS>" + others + "</VSCLASS></SERVER>\n";
}

// Read by the schedule page's program, as a search-administration page reads it.
TEST(SearchCollections, ADocumentTakesBoundedMemory) {
    testsupport::TempDir dir;
    plantServer(dir, "nested-parameter-entities", 0);
    std::string hundredUses;
    for (int i = 0; i < 100; ++i) {
        hundredUses += "&x;";
    }
    std::string manyServers;
    for (int i = 2; i <= 10000; ++i) {
        std::string n = std::to_string(i);
        manyServers += "<VS id=\"vs" + n + "\"><SEARCH><SEARCHCOLLECTION name=\"collection" + n +
                       "\"/></SEARCH><WEBAPP uri=\"/app" + n + "\" path=\"/export/app" + n + "\" enabled=\"yes\"/></VS>\n";
    }
    const std::map<std::string, std::string> generated = {
        {"megabyte-entity-used-100-times",
         serverXml("<!DOCTYPE SERVER [<!ENTITY x \"" + std::string(1 << 20, 'x') + "\">]>\n", hundredUses)},
        {"ten-thousand-virtual-servers", serverXml("", "docs", manyServers)},
    };
    for (const auto& [name, text] : generated) {
        ASSERT_EQ(mkdir(dir.file("servers/" + name).c_str(), 0755), 0);
        ASSERT_TRUE(testsupport::writeFile(dir.file("servers/" + name + "/server.xml"), text));
    }
    const std::string refused = "<INPUT type=\"HIDDEN\" name=\"collname\" value=\"\">\n"
                                "<SELECT title=\"Select a collection\" name=\"collections\" size=\"1\">\n</SELECT>\n";
    const struct {
        const char* name;
        std::string page;
        const char* reported;  ///< what standard error begins with after the path; NULL: nothing
    } cases[] = {
        {"megabyte-entity-used-100-times", refused, "the document needs more than 64 MB of memory"},
        {"nested-parameter-entities", refused, "the document needs more than 64 MB of memory"},
        {"ten-thousand-virtual-servers",
         "<INPUT type=\"HIDDEN\" name=\"collname\" value=\"docs\">\n"
         "<SELECT title=\"Select a collection\" name=\"collections\" size=\"1\">\n"
         "\t<OPTION value=\"docs\" selected>docs</OPTION>\n</SELECT>\n",
         nullptr},
    };
    for (const auto& c : cases) {
        testsupport::ChildResult read = collectionListPage(dir, c.name);
        ASSERT_EQ(read.exitCode, 0) << c.name << ": " << read.err.substr(0, 300);
        size_t last = read.out.rfind('\n', read.out.size() - 2);
        std::string page = read.out.substr(0, last + 1);
        EXPECT_TRUE(page == c.page) << c.name << ": " << page.substr(0, 300);
        // Far below the 800 MB that either expansion took.
        EXPECT_LT(std::stol(read.out.substr(last + 1)), 300 * 1024) << c.name;
        if (c.reported) {
            std::string report = "srchutil::getVSNode: Error parsing " + dir.file("servers/") + c.name + "/server.xml: ";
            EXPECT_EQ(read.err.rfind(report + c.reported, 0), 0u) << c.name << ": " << read.err.substr(0, 300);
        } else {
            EXPECT_EQ(read.err, "") << c.name;
        }
    }
}

/// The instance name in servers/ under the directory: empty VSCLASS elements
/// before the class of vs1, whose server has the collection docs and a web
/// application for each path, its URI "/a" and the path's number.
void writeSearchServer(const testsupport::TempDir& dir, const std::string& name, int emptyClasses,
                       const std::vector<std::string>& paths) {
    std::string text = "<SERVER>\n";
    for (int i = 0; i < emptyClasses; ++i) {
        text += "<VSCLASS/>\n";
    }
    text += "<VSCLASS id=\"vsclass1\"><VS id=\"vs1\"><SEARCH><SEARCHCOLLECTION name=\"docs\"/></SEARCH>\n";
    for (size_t i = 0; i < paths.size(); ++i) {
        text += "<WEBAPP uri=\"/a" + std::to_string(i) + "\" path=\"" + paths[i] + "\"/>\n";
    }
    text += "</VS></VSCLASS></SERVER>\n";
    mkdir(dir.file("servers").c_str(), 0755);
    ASSERT_EQ(mkdir(dir.file("servers/" + name).c_str(), 0755), 0);
    ASSERT_TRUE(testsupport::writeFile(dir.file("servers/" + name + "/server.xml"), text));
    setenv("ADMSERV_SERVERS_DIR", dir.file("servers").c_str(), 1);
    setenv("SERVER_NAMES", name.c_str(), 1);
    setenv("CLASS_NAME", "vsclass1", 1);
    setenv("VS_ID", "vs1", 1);
}

// A reader that walked the document again for each class would take about ten
// minutes on these 1.4 MB, beyond the test runner's timeout.
TEST(SearchCollections, AClassBehindManyOthersIsFoundInTimeOfTheFile) {
    testsupport::TempDir dir;
    writeSearchServer(dir, "many-classes", 128000, {});
    EXPECT_EQ(collections(), std::vector<std::string>{"docs"});
}

TEST(VirtualServerNode, KeepsItsDocumentAlive) {
    selectServer("one-vs");
    DOM_Node vs = getVSNode();
    DOM_Node copy = vs;
    vs = DOM_Node();
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(srchutil::attributeOf(copy.element(), "docroot"), "/srv/vs1/docs");
    EXPECT_EQ(srchutil::attributeOf(copy.element(), "nothing"), "");
    EXPECT_EQ(srchutil::childElements(copy.element(), "WEBAPP").size(), 5u);
}

struct Mapping {
    const char* directory;
    const char* uri;  ///< NULL: not in the table
};

void expectMappings(const SimpleStringHash& table, std::initializer_list<Mapping> mappings) {
    for (const Mapping& mapping : mappings) {
        EXPECT_STREQ(table.find(mapping.directory), mapping.uri) << mapping.directory;
    }
}

TEST(DirectoryMapping, EnabledWebApplications) {
    selectServer("one-vs");
    SimpleStringHash table;
    grab_webapps_fromxml(&table);
    EXPECT_EQ(table.count(), 3u);
    expectMappings(table, {{"/export/shop", "/shop"},
                           {"/export/plain", "/plain"},
                           {"/export/app", "/"},
                           {"/export/off", nullptr},
                           {"/export/upper", nullptr}});
    selectServer("missing-attributes");
    SimpleStringHash bare;
    grab_webapps_fromxml(&bare);
    expectMappings(bare, {{"/export/bare", "/"}, {"", "/nopath"}});
    selectServer("absent");
    SimpleStringHash none;
    grab_webapps_fromxml(&none);
    EXPECT_EQ(none.count(), 0u);
}

/// Counts the key comparisons of the table.
class ComparisonCounter : public SimpleStringHash {
public:
    int keysEqual(const void* key, const void* storedKey) const override {
        ++comparisons;
        return SimpleStringHash::keysEqual(key, storedKey);
    }

    mutable unsigned long comparisons = 0;
};

TEST(DirectoryMapping, PathsChosenToCollideDoNotShareABucket) {
    // "aB" and "b!" take h = 33 h + c alike: paths of as many blocks have one value.
    std::vector<std::string> paths;
    const int blocks = 12;
    for (int n = 0; n < 1 << blocks; ++n) {
        std::string path = "/";
        for (int b = 0; b < blocks; ++b) {
            path += (n >> b) & 1 ? "b!" : "aB";
        }
        paths.push_back(path);
    }
    paths.push_back(paths.front());
    testsupport::TempDir dir;
    writeSearchServer(dir, "colliding-paths", 0, paths);
    setenv("ADMSERV_OBJ_CONF", testsupport::fixturePath("webadmin-native/obj-conf/absent.conf").c_str(), 1);
    ComparisonCounter table;
    get_dirmapping_for_vs(&table);
    EXPECT_EQ(table.count(), paths.size() - 1);
    EXPECT_STREQ(table.find(paths.front().c_str()), "/a0");
    EXPECT_STREQ(table.find(paths[4095].c_str()), "/a4095");
    // All in one chain, the inserts alone compare eight million times.
    EXPECT_LT(table.comparisons, 4 * paths.size());
}

TEST(DirectoryMapping, NameTranslationsOfTheDefaultObject) {
    setenv("ADMSERV_OBJ_CONF", testsupport::fixturePath("webadmin-native/obj-conf/mappings.conf").c_str(), 1);
    SimpleStringHash table;
    grab_dirmapping_from_objconf(&table);
    EXPECT_EQ(table.count(), 4u);
    expectMappings(table, {{"/export/shop", "/"},
                           {"/srv/manual", "/manual"},
                           {"/srv/icons", "/icons"},
                           {"/~USERNAME/public_html", "/~"},
                           {"/srv/cgi", nullptr},
                           {"/srv/second-root", nullptr},
                           {"/secondUSERNAME/www", nullptr},
                           {"/srv/elsewhere", nullptr}});
}

TEST(DirectoryMapping, TheObjectConfigurationWinsOverAWebApplication) {
    setenv("ADMSERV_OBJ_CONF", testsupport::fixturePath("webadmin-native/obj-conf/mappings.conf").c_str(), 1);
    selectServer("one-vs");
    SimpleStringHash table;
    get_dirmapping_for_vs(&table);
    expectMappings(table, {{"/export/shop", "/"}, {"/export/plain", "/plain"}, {"/srv/manual", "/manual"}});
}

TEST(DirectoryMapping, DocumentRootFromTheVirtualServer) {
    setenv("ADMSERV_OBJ_CONF", testsupport::fixturePath("webadmin-native/obj-conf/docroot-variable.conf").c_str(), 1);
    selectServer("one-vs");
    SimpleStringHash table;
    grab_dirmapping_from_objconf(&table);
    EXPECT_EQ(table.count(), 1u);
    expectMappings(table, {{"/srv/vs1/docs", "/"}, {"$docroot", nullptr}});
}

TEST(DirectoryMapping, WithoutAnObjectConfigurationNothing) {
    setenv("ADMSERV_OBJ_CONF", testsupport::fixturePath("webadmin-native/obj-conf/absent.conf").c_str(), 1);
    SimpleStringHash table;
    grab_dirmapping_from_objconf(&table);
    EXPECT_EQ(table.count(), 0u);
}

}  // namespace
