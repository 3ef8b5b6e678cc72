#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "webadmin-native/search_config.h"

// Xerces-C 3.2.4 loses a declaration made while reading the prolog of every document that
// names an external document type (our parser and document are released).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:xercesc_3_2::XMLScanner::scanProlog\n";
}

namespace {

std::string fixture(const std::string& relative) {
    return std::string(getenv("FIXTURES_DIR")) + "/webadmin-native/" + relative;
}

/// The CGI environment of one virtual server in tests/fixtures/webadmin-native/servers.
void selectServer(const char* instance, const char* classId = "vsclass1", const char* vsId = "vs1") {
    setenv("ADMSERV_SERVERS_DIR", fixture("servers").c_str(), 1);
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
        EXPECT_NE(reported.find("srchutil::getVSNode: Error parsing " + fixture("servers/") + instance + "/server.xml: "),
                  std::string::npos)
            << reported;
    }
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

TEST(DirectoryMapping, NameTranslationsOfTheDefaultObject) {
    setenv("ADMSERV_OBJ_CONF", fixture("obj-conf/mappings.conf").c_str(), 1);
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
    setenv("ADMSERV_OBJ_CONF", fixture("obj-conf/mappings.conf").c_str(), 1);
    selectServer("one-vs");
    SimpleStringHash table;
    get_dirmapping_for_vs(&table);
    expectMappings(table, {{"/export/shop", "/"}, {"/export/plain", "/plain"}, {"/srv/manual", "/manual"}});
}

TEST(DirectoryMapping, DocumentRootFromTheVirtualServer) {
    setenv("ADMSERV_OBJ_CONF", fixture("obj-conf/docroot-variable.conf").c_str(), 1);
    selectServer("one-vs");
    SimpleStringHash table;
    grab_dirmapping_from_objconf(&table);
    EXPECT_EQ(table.count(), 1u);
    expectMappings(table, {{"/srv/vs1/docs", "/"}, {"$docroot", nullptr}});
}

TEST(DirectoryMapping, WithoutAnObjectConfigurationNothing) {
    setenv("ADMSERV_OBJ_CONF", fixture("obj-conf/absent.conf").c_str(), 1);
    SimpleStringHash table;
    grab_dirmapping_from_objconf(&table);
    EXPECT_EQ(table.count(), 0u);
}

}  // namespace
