/*
 * Runs the administration server's configuration readers and some of its helpers on small inputs.
 * The readers take no file path: a test writes a file into its temporary directory, puts the
 * location into an environment variable such as ADMSERV_CONF, and then calls the reader. These
 * variables belong to the whole process and some stay set after their test, so a test has to set
 * or unset the ones it depends on. The tests of string lists, name-value pairs and error reports
 * need no files.
 */
#include "adminserv/admin_vars.h"
#include "adminserv/nvpairs.h"
#include "adminserv/obj_conf.h"
#include "adminserv/report_error.h"
#include "adminserv/server_xml.h"
#include "adminserv/strlist.h"

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

class AdminServer : public ::testing::Test {
protected:
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(AdminServer, VariablesComeFromTheConfigurationFile) {
    std::string conf = dir.file("admserv.conf");
    testsupport::writeFile(conf, "Port: 8888\nUser: web server\nUserName: other\n");
    setenv("ADMSERV_CONF", conf.c_str(), 1);
    // The value runs to the end of the line, inner space included, and the UserName line does not
    // answer for User.
    EXPECT_STREQ("web server", get_vradm_var("User"));
    EXPECT_STREQ("8888", get_vradm_var("Port"));
    // Names match whole and by case: neither user nor the prefix Use finds the User line.
    EXPECT_EQ(nullptr, get_vradm_var("user"));
    EXPECT_EQ(nullptr, get_vradm_var("Use"));
    unsetenv("ADMSERV_CONF");
    // The file still exists here, so the null comes from the missing variable alone; the value
    // read earlier is not handed out again.
    EXPECT_EQ(nullptr, get_vradm_var("User"));
}

// The Service line and the pfx2dir line under Object other are decoys: a lookup has to match
// object, directive kind and function together.
TEST_F(AdminServer, ObjectConfigurationDirectivesByObjectKindAndFunction) {
    std::string conf = dir.file("obj.conf");
    testsupport::writeFile(conf,
                           "# the default object\n"
                           "Object default\n"
                           "NameTrans fn=pfx2dir from=/cgi-bin dir=\"/srv/cgi bin\" name=cgi\n"
                           "NameTrans fn=document-root root=$docroot\n"
                           "NameTrans fn=pfx2dir from=/manual dir=/srv/manual\n"
                           "Service fn=pfx2dir from=/x dir=/y\n"
                           "Object other\n"
                           "NameTrans fn=pfx2dir from=/o dir=/o\n");
    setenv("ADMSERV_OBJ_CONF", conf.c_str(), 1);

    // The two trailing nulls leave out the filter on a parameter's name and value, which the
    // lookup of /manual below uses. The value $docroot comes back unexpanded.
    pblock* root = grab_pblock(1, "default", "NameTrans", "document-root", nullptr, nullptr);
    ASSERT_NE(nullptr, root);
    EXPECT_STREQ("$docroot", INTpblock_findval("root", root));

    // The list follows file order and ends with a null entry: /cgi-bin, /manual, null. Quotes
    // around a value are removed and its space is kept.
    pblock** list = list_pblocks(1, "default", "NameTrans", "pfx2dir");
    ASSERT_NE(nullptr, list);
    EXPECT_STREQ("/srv/cgi bin", INTpblock_findval("dir", list[0]));
    EXPECT_STREQ("cgi", INTpblock_findval("name", list[0]));
    EXPECT_STREQ("/srv/manual", INTpblock_findval("dir", list[1]));
    EXPECT_EQ(nullptr, list[2]);

    // This compares pointers: both lookups must hand out the same block, not an equal copy.
    pblock* manual = grab_pblock(1, "default", "NameTrans", "pfx2dir", "from", "/manual");
    EXPECT_EQ(list[1], manual);
    // No match gives a null list, not a list whose first entry is null.
    EXPECT_EQ(nullptr, list_pblocks(1, "default", "NameTrans", "unix-home"));
    EXPECT_EQ(nullptr, grab_pblock(2, "default", "NameTrans", "document-root", nullptr, nullptr));
}

TEST_F(AdminServer, ServerXmlPathRefusesNamesThatLeaveTheDirectory) {
    mkdir(dir.file("web1").c_str(), 0755);
    testsupport::writeFile(dir.file("web1/server.xml"), "<SERVER/>");
    setenv("ADMSERV_SERVERS_DIR", dir.path().c_str(), 1);
    char path[1024];
    ASSERT_EQ(0, getServerXmlPath("web1", 1, path, sizeof path));
    EXPECT_EQ(dir.file("web1/server.xml"), path);
    EXPECT_NE(0, getServerXmlPath("web2", 1, path, sizeof path));
    EXPECT_NE(0, getServerXmlPath("..", 1, path, sizeof path));
    // This name would resolve to the file that exists, so the refusal has to come from the form of
    // the name and not from a failed lookup.
    EXPECT_NE(0, getServerXmlPath("web1/../web1", 1, path, sizeof path));
    EXPECT_NE(0, getServerXmlPath(nullptr, 1, path, sizeof path));
    // Ten bytes cannot hold the path, since /web1/server.xml alone takes 16 characters; the call
    // must fail rather than cut the path short.
    EXPECT_NE(0, getServerXmlPath("web1", 1, path, 10));
}

// Each wrong docroot marks an element to pass over: /comment is commented out, /wrong is in
// another class, /nested is not a direct child of its class, /zero has another id, and /second is
// in a later class with the same id.
TEST_F(AdminServer, DocumentRootOfTheVirtualServerInTheFirstMatchingClass) {
    mkdir(dir.file("web1").c_str(), 0755);
    testsupport::writeFile(dir.file("web1/server.xml"),
                           "<?xml version=\"1.0\"?>\n<!-- <VS id=\"vs1\" docroot=\"/comment\"/> -->\n"
                           "<SERVER><VSCLASS id=\"other\"><VS id=\"vs1\" docroot=\"/wrong\"/></VSCLASS>\n"
                           "<VSCLASS id='cls'>\n"
                           "  <PROPERTY name=\"x\"><VS id=\"vs1\" docroot=\"/nested\"/></PROPERTY>\n"
                           "  <VS id=\"vs0\" docroot=\"/zero\"></VS>\n"
                           "  <VS docroot=\"/srv/a&amp;b\" id=\"vs1\"><WEBAPP uri=\"/x\"/></VS>\n"
                           "</VSCLASS>\n<VSCLASS id=\"cls\"><VS id=\"vs1\" docroot=\"/second\"/></VSCLASS></SERVER>\n");
    setenv("ADMSERV_SERVERS_DIR", dir.path().c_str(), 1);
    setenv("SERVER_NAMES", "web1", 1);
    setenv("CLASS_NAME", "cls", 1);
    setenv("VS_ID", "vs1", 1);
    // The id is found although it follows docroot in the tag, and the entity in the value is
    // decoded, so a&amp;b becomes a&b.
    EXPECT_STREQ("/srv/a&b", grab_docroot_from_xml("$docroot"));
    setenv("VS_ID", "vs9", 1);
    EXPECT_EQ(nullptr, grab_docroot_from_xml("$docroot"));
    unsetenv("CLASS_NAME");
    EXPECT_EQ(nullptr, grab_docroot_from_xml("$docroot"));
}

TEST(StringList, GrowsAndKeepsItsEntries) {
    char** list = new_strlist(2);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(nullptr, list[0]);
    EXPECT_EQ(nullptr, list[1]);
    char first[] = "docs";
    list[0] = first;
    // Growing may move the array, so the result replaces the old pointer. The entry must still be
    // the same pointer, not a copy of its text.
    list = grow_strlist(list, 200);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(first, list[0]);
    list[199] = nullptr;
    // A refused size must leave the list intact, because it is still released below. Its entry is
    // a local array, so free_strlist may release only the list itself.
    EXPECT_EQ(nullptr, grow_strlist(list, -1));
    free_strlist(list);
}

TEST(NameValuePairs, KeepsCopiesInOrderAndFindsTheFirstValue) {
    // The constructor's 1 is no upper limit, as three pairs go in.
    NVPairs pairs(1);
    char buffer[32] = "ISO-8859-1";
    pairs.addPair(buffer, "Western");
    // Overwriting the buffer after the first addPair shows that the pairs hold copies: name 0 must
    // stay ISO-8859-1.
    snprintf(buffer, sizeof buffer, "UTF-8");
    pairs.addPair(buffer, nullptr);
    pairs.addPair("ISO-8859-1", "second");
    EXPECT_STREQ("ISO-8859-1", pairs.findName(0));
    EXPECT_STREQ("UTF-8", pairs.findName(1));
    EXPECT_EQ(nullptr, pairs.findName(3));
    EXPECT_EQ(nullptr, pairs.findName(-1));
    const NVPairs& base = pairs;
    EXPECT_STREQ("Western", base.findValue("ISO-8859-1"));
    // A pair added with a null value still gives a non-null text, which tells it apart from a name
    // that is absent.
    EXPECT_STREQ("", base.findValue("UTF-8"));
    EXPECT_EQ(nullptr, base.findValue("utf-8"));
}

TEST(ReportError, WritesWhereAndWhatAndReturns) {
    // A child process lets the test collect the error output, and its exit code of 0 shows that
    // report_error returned to its caller.
    testsupport::ChildResult result = testsupport::runInChild([] {
        report_error(SYSTEM_ERROR, "srchutil::getVSNode", "Error initializing XMLPlatformUtils");
        return 0;
    });
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("srchutil::getVSNode: Error initializing XMLPlatformUtils (error type 7)\n", result.err);
}
