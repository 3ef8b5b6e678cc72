/*
 * Checks the HTML that the schedule pages print, by running the driver program as a separate
 * process and comparing its output. The fixture points the environment at sample server files, and
 * a test writes the jobs it needs to the schedule configuration before it runs the driver. The
 * environment and that file are the only state shared with the driver, so both must be set up
 * before each run. Later tests replace the sample files with FIFOs, links and values full of
 * markup characters.
 */
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cron_fixture.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/isolation.h"
#include "support/temp_dir.h"

namespace {

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa". The piece must not be empty, or every position would count.
size_t occurrences(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

std::string headerCell(const char* title) {
    return std::string("\t\t<TH width=\"20%\" BGCOLOR=\"#9999cc\" ALIGN=\"center\">\n\t\t\t<B><font color=\"white\">") +
           title + "</font></B>\n\t\t</TH>\n";
}

// The content goes in unchanged, so callers supply its indentation, and a line break where the
// page has one: the checkbox cells end in one, the text cells do not.
std::string cell(const char* align, const std::string& content) {
    return std::string("\t\t<TD width=\"20%\" ALIGN=\"") + align + "\">\n" + content + "\t\t</TD>\n";
}

// This also opens the header row. Its "\t<TR>\n" therefore counts as a row when a test counts
// rows.
const char TABLE_START[] = "<TABLE WIDTH=\"100%\" ALIGN=\"center\" CELLSPACING=\"1\" CELLPADDING=\"0\" BORDER=\"1\">\n\t<TR>\n";

class SchedulePage : public CronFixture {
protected:
    // The driver inherits these variables. They are set again before each test because some tests
    // change or unset them in this same process.
    void SetUp() override {
        CronFixture::SetUp();
        setenv("ORBISK_ROOT", testsupport::fixturePath("webadmin-native/orbisk-root").c_str(), 1);
        setenv("ADMSERV_SERVERS_DIR", testsupport::fixturePath("webadmin-native/servers").c_str(), 1);
        setenv("SERVER_NAMES", "one-vs", 1);
        setenv("CLASS_NAME", "vsclass1", 1);
        setenv("VS_ID", "vs1", 1);
    }

    /// The driver's run, killed when it has not ended in 120 s (exit code -1 then).
    testsupport::ChildResult runDriver(std::vector<std::string> arguments) {
        // The prefix goes in front of the driver's own arguments, so callers pass just the
        // collection, the task type and the fragments.
        arguments.insert(arguments.begin(), {"timeout", "-s", "KILL", "120", SCHEDULE_PAGE_DRIVER});
        return testsupport::runCommand(arguments);
    }

    /// The fragments' output; the driver must succeed and report nothing.
    std::string run(std::vector<std::string> arguments) {
        // Failures are recorded without ending the test, since a function that returns a value
        // cannot use ASSERT. The output is returned in either case.
        testsupport::ChildResult result = runDriver(std::move(arguments));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return result.out;
    }

    // The fields are written to the configuration as they stand, so trailing spaces and markup
    // characters in them reach the driver.
    struct Job {
        std::string name, command, time, days;
    };

    // Each job is a block of five lines, with an empty line between two blocks. A failed write
    // ends only this helper, not the calling test, but it still marks the test as failed.
    void writeJobs(const std::vector<Job>& jobs) {
        std::string text;
        for (const Job& job : jobs) {
            text += (text.empty() ? "" : "\n") + std::string("Job: ") + job.name + "\nCommand: " + job.command +
                    "\nUser: webadmin\nTime: " + job.time + "\nDays: " + job.days + "\n";
        }
        ASSERT_TRUE(testsupport::writeFile(cronPath(), text));
    }

    /// A reindex and an update job of docs, and a job of another collection.
    void writeDocsJobs() {
        // A job's name is its collection followed by its task type, so docsReindex_1 is Reindex_1
        // of docs. docs2Reindex_2 also begins with "docs": a match on that prefix alone would
        // wrongly list it as a job of docs.
        writeJobs({{"docsReindex_1", "/r/bin/https/bin/searchadmin reindexcoll -instance i -vs v -collection docs",
                    "01:30", "Mon Wed Fri "},
                   {"docs2Reindex_2", "/r/bin/https/bin/searchadmin reindexcoll -instance i -vs v -collection docs2",
                    "02:00", "Sun "},
                   {"docsUpdate_3",
                    "/r/bin/https/bin/searchadmin adddocs -instance i -vs v -collection docs -pattern \"*.html\" "
                    "-enc UTF-8 -recursive true ",
                    "23:15", "Sat"}});
    }
};

/// The table of the collection docs when it has no jobs.
std::string tableWithoutJobs() {
    // The header has the Edit column at the end, as in the table printed with argument 1. The
    // single row spans all five columns.
    return std::string(TABLE_START) + headerCell("Task") + headerCell("Pattern (Encoding)") + headerCell("Time") +
           headerCell("Days") + headerCell("Edit") + "\t</TR>\n" +
           "\t<TR>\n\t\t<TD colspan=\"5\" width=\"100%\" ALIGN=\"center\">\n"
           "\t\t\tThere are no scheduled tasks for <b>docs</b>\t\t</TD>\n</TR>\n</TABLE>\n";
}

TEST_F(SchedulePage, TableWithoutJobs) {
    EXPECT_EQ(run({"docs", "-", "table", "1"}), tableWithoutJobs());
}

// Argument 0 gives a table with a Delete column in front, argument 1 one with an Edit column at
// the end. The first is compared in full, the second by its parts.
TEST_F(SchedulePage, TableWithAReindexAndAnUpdateRow) {
    writeDocsJobs();
    std::string header = std::string(TABLE_START) + headerCell("Delete") + headerCell("Task") +
                         headerCell("Pattern (Encoding)") + headerCell("Time") + headerCell("Days") + "\t</TR>\n";
    // The checkbox carries the task type with its number, Reindex_1, while the page shows just
    // Reindex. A reindex job has no pattern, so that cell holds dashes and is centered.
    std::string reindexRow = "\t<TR>\n" +
                             cell("center", "\t\t\t<INPUT type=\"CHECKBOX\" title=\"Select to delete the schedule\" "
                                            "name=\"tasktypes\" value=\"Reindex_1\">\n") +
                             cell("left", "\t\t\tReindex") + cell("center", "\t\t\t---") + cell("left", "\t\t\t01:30") +
                             cell("left", "\t\t\tMon Wed Fri ") + "</TR>\n";
    // Pattern and encoding come from the job's command: -pattern "*.html" and -enc UTF-8 become
    // *.html (UTF-8), without the quotes.
    std::string updateRow = "\t<TR>\n" +
                            cell("center", "\t\t\t<INPUT type=\"CHECKBOX\" title=\"Select to delete the schedule\" "
                                           "name=\"tasktypes\" value=\"Update_3\">\n") +
                            cell("left", "\t\t\tUpdate") + cell("left", "\t\t\t*.html (UTF-8)") +
                            cell("left", "\t\t\t23:15") + cell("left", "\t\t\tSat") + "</TR>\n";
    EXPECT_EQ(run({"docs", "-", "table", "0"}), header + reindexRow + updateRow + "</TABLE>\n");

    std::string edit = run({"docs", "-", "table", "1"});
    EXPECT_EQ(occurrences(edit, "</TABLE>"), 1u);
    // Three rows: the header and one for each of the two jobs of docs.
    EXPECT_EQ(occurrences(edit, "\t<TR>\n"), 3u);
    // The update job comes last, so its edit link must be followed by the end of the row and of
    // the table. The link carries the collection and the task type that identify the job.
    EXPECT_NE(edit.find(cell("center", "\t\t\t<A href=\"srcheditcron?editUpd=1&useraction=modify&collname=docs&"
                                       "tasktype=Update_3\">edit</A>\n") +
                        "</TR>\n</TABLE>\n"),
              std::string::npos)
        << edit;
    EXPECT_EQ(edit.find("docs2"), std::string::npos);
}

// The job is found by collection and task type together. With Reindex_9, which no job has, or
// without a collection, the time field stays empty and the other fragments print nothing.
TEST_F(SchedulePage, FieldsOfTheCurrentJob) {
    writeDocsJobs();
    // A time argument of 0 leaves the field empty even though the job exists. Two fragments in one
    // run print one after the other with nothing between them: 01:30 is followed at once by the
    // days.
    const struct {
        std::vector<std::string> arguments;
        std::string output;
    } cases[] = {
        {{"docs", "Update_3", "time", "1"}, "<INPUT type=\"TEXT\" name=\"time\" title=\"Enter/Edit Time\" value=\"23:15\">"},
        {{"docs", "Reindex_1", "time", "1"}, "<INPUT type=\"TEXT\" name=\"time\" title=\"Enter/Edit Time\" value=\"01:30\">"},
        {{"docs", "Reindex_1", "time", "0"}, "<INPUT type=\"TEXT\" name=\"time\" title=\"Enter/Edit Time\" value=\"\">"},
        {{"docs", "Reindex_9", "time", "1"}, "<INPUT type=\"TEXT\" name=\"time\" title=\"Enter/Edit Time\" value=\"\">"},
        {{"docs", "Reindex_1", "showtime", "showdays"}, "01:30Mon Wed Fri "},
        {{"docs", "Reindex_9", "showtime", "showdays"}, ""},
        {{"-", "Reindex_1", "showtime", "pareen"}, ""},
        {{"docs", "Reindex_9", "pareen"}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.arguments), c.output) << c.arguments[1] << " " << c.arguments[2];
    }
}

// The job holds short names, "Mon Wed Fri ", which must tick the boxes monday, wednesday and
// friday. With argument 0 the job is ignored and no box is ticked.
TEST_F(SchedulePage, DaysTickedFromTheCurrentJob) {
    writeDocsJobs();
    std::string fromJob = run({"docs", "Reindex_1", "days", "1"});
    for (const char* day : {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"}) {
        bool ticked = std::string("monday wednesday friday").find(day) != std::string::npos;
        // The space after the value is there in both forms, so an unticked box ends in a space and
        // ">". Searching for the full ending tells the two apart.
        std::string box = std::string("value=\"") + day + "\" " + (ticked ? "checked" : "") + ">";
        EXPECT_NE(fromJob.find(box), std::string::npos) << day << "\n" << fromJob;
    }
    // The loop shows that the right boxes are ticked; the count shows that there is no further
    // tick elsewhere.
    EXPECT_EQ(occurrences(fromJob, "checked"), 3u);
    // rfind from position 0 matches only at the very start, so this checks that Sunday's box opens
    // the output.
    EXPECT_EQ(fromJob.rfind("<INPUT type=\"CHECKBOX\" name=\"sunday\" title=\"Sunday\" value=\"sunday\" >&nbsp;<b>Sunday</b>&nbsp;", 0),
              0u);
    EXPECT_EQ(occurrences(run({"docs", "Reindex_1", "days", "0"}), "checked"), 0u);
}

// All three values come from the command of docsUpdate_3: the pattern without its quotes, the
// ticked box from -recursive true and the selected encoding from -enc UTF-8.
TEST_F(SchedulePage, PatternRecursiveAndEncodingOfAnUpdateJob) {
    writeDocsJobs();
    std::string out = run({"docs", "Update_3", "pareen"});
    EXPECT_EQ(out.rfind("<TR><TD NOWRAP WIDTH=\"17%\" ALIGN=\"left\"><b>Pattern:</b></TD><TD WIDTH=\"83%\" ALIGN=\"left\">"
                        "<INPUT type=\"TEXT\" title=\"Enter pattern\" name=\"pattern\" value=\"*.html\">"
                        "<INPUT type=\"CHECKBOX\" title=\"Select to include subdirectories\" name=\"recursive\" "
                        "value=\"true\" checked>&nbsp;<b>Include Subdirectories</b></TD></TR><TR>",
                        0),
              0u)
        << out;
    // An option shows its label and then its name in parentheses. This label is itself "Unicode
    // (UTF-8)", hence the repetition.
    EXPECT_NE(out.find("\t<OPTION value=\"UTF-8\" selected>Unicode (UTF-8) (UTF-8)</OPTION>\n"), std::string::npos);
    // Exactly one selection: the default ISO-8859-1 must not stay selected beside the job's
    // encoding.
    EXPECT_EQ(occurrences(out, "selected"), 1u);
    const std::string end = "</SELECT>\n</TD></TR>";
    // Should the output be shorter than this ending, the subtraction wraps around and substr
    // throws, which fails the test as well.
    EXPECT_EQ(out.substr(out.size() - end.size()), end);
}

// With no encoding given, ISO-8859-1 is selected. An entry whose name begins with # is offered
// like the others.
TEST_F(SchedulePage, EncodingChoice) {
    std::string out = run({"-", "-", "encodings"});
    EXPECT_EQ(out, "<TD NOWRAP WIDTH=\"17%\" ALIGN=\"left\"><b>Default Encoding:</b></TD><TD WIDTH=\"83%\" "
                   "ALIGN=\"left\"><SELECT name=\"encoding\" title=\"Select encoding type\" size=\"1\">\n"
                   "\t<OPTION value=\"ISO-8859-1\" selected>Western (ISO-8859-1)</OPTION>\n"
                   "\t<OPTION value=\"UTF-8\" >Unicode (UTF-8) (UTF-8)</OPTION>\n"
                   "\t<OPTION value=\"Shift_JIS\" >Japanese (Shift_JIS)</OPTION>\n"
                   "\t<OPTION value=\"EUC-KR\" >EUC-KR (EUC-KR)</OPTION>\n"
                   "\t<OPTION value=\"#not-a-comment\" >kept (#not-a-comment)</OPTION>\n"
                   "</SELECT>\n</TD>");
    std::string chosen = run({"-", "-", "encodings-selected", "Shift_JIS"});
    EXPECT_NE(chosen.find("\"Shift_JIS\" selected>"), std::string::npos);
    EXPECT_EQ(occurrences(chosen, "selected"), 1u);
    // Without a root there is no encodings file to find, and the list falls back to ISO-8859-1
    // alone, which then serves as its own label. SetUp sets the variable again for the next test.
    unsetenv("ORBISK_ROOT");
    EXPECT_NE(run({"-", "-", "encodings"}).find(">\n\t<OPTION value=\"ISO-8859-1\" selected>ISO-8859-1 (ISO-8859-1)</OPTION>\n</SELECT>"),
              std::string::npos);
}

// An option is selected only when the task type equals its name in full. Update selects one;
// Update_2 selects none, though the hidden field still carries it. An unset type puts Reindex in
// the hidden field but marks no option.
TEST_F(SchedulePage, TaskTypeChoice) {
    const char SELECT[] = "<SELECT title=\"Select a task type\" name=\"tasknames\" size=\"1\">\n";
    const struct {
        const char* taskType;
        std::string output;
    } cases[] = {
        {"-", std::string("<INPUT type=\"HIDDEN\" name=\"tasktype\" value=\"Reindex\">\n") + SELECT +
                  "\t<OPTION value=\"Reindex\" >Reindex</OPTION>\n\t<OPTION value=\"Update\" >Update</OPTION>\n"
                  "</SELECT>\nReindex\n<INPUT type=\"HIDDEN\" name=\"tasktype\" value=\"Reindex\">\n"},
        {"Update", std::string("<INPUT type=\"HIDDEN\" name=\"tasktype\" value=\"Update\">\n") + SELECT +
                       "\t<OPTION value=\"Reindex\" >Reindex</OPTION>\n\t<OPTION value=\"Update\" selected>Update</OPTION>\n"
                       "</SELECT>\nUpdate\n<INPUT type=\"HIDDEN\" name=\"tasktype\" value=\"Update\">\n"},
        {"Update_2", std::string("<INPUT type=\"HIDDEN\" name=\"tasktype\" value=\"Update_2\">\n") + SELECT +
                         "\t<OPTION value=\"Reindex\" >Reindex</OPTION>\n\t<OPTION value=\"Update\" >Update</OPTION>\n"
                         "</SELECT>\nUpdate_2\n<INPUT type=\"HIDDEN\" name=\"tasktype\" value=\"Update_2\">\n"},
    };
    // Both fragments write the hidden field, so it appears twice in each expected text: before the
    // list, and after the plain name.
    for (const auto& c : cases) {
        EXPECT_EQ(run({"docs", c.taskType, "tasktypes", "tasktype"}), c.output) << c.taskType;
    }
}

TEST_F(SchedulePage, CollectionChoice) {
    const char SELECT[] = "<SELECT title=\"Select a collection\" name=\"collections\" size=\"1\">\n";
    // With no collection given, the first one listed becomes the current one: docs is selected in
    // the list and then printed by the second fragment, which runs on the same CronBase.
    EXPECT_EQ(run({"-", "-", "collections", "collection"}),
              std::string("<INPUT type=\"HIDDEN\" name=\"collname\" value=\"docs\">\n") + SELECT +
                  "\t<OPTION value=\"docs\" selected>docs</OPTION>\n\t<OPTION value=\"manuals\" >manuals</OPTION>\n"
                  "</SELECT>\ndocs\n<INPUT type=\"HIDDEN\" name=\"collname\" value=\"docs\">\n");
    EXPECT_NE(run({"manuals", "-", "collections"}).find("\"manuals\" selected>"), std::string::npos);
    // When the named server yields no collections, the list is empty and so is the current
    // collection, but the markup around them stays complete.
    setenv("SERVER_NAMES", "absent", 1);
    EXPECT_EQ(run({"-", "-", "collections", "collection"}),
              std::string("<INPUT type=\"HIDDEN\" name=\"collname\" value=\"\">\n") + SELECT +
                  "</SELECT>\n\n<INPUT type=\"HIDDEN\" name=\"collname\" value=\"\">\n");
}

// The server root belongs to the servers' user, who may put a FIFO where a
// file that a fragment reads belongs.
TEST_F(SchedulePage, AFifoWhereAFileBelongsHoldsNoFragmentUp) {
    ASSERT_EQ(chown(dir_.path().c_str(), testsupport::NOBODY_UID, testsupport::NOGROUP_GID), 0);
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    // The paths are moved from the sample files into dir_, because that is where nobody can create
    // the FIFOs.
    setenv("ORBISK_ROOT", dir_.path().c_str(), 1);
    setenv("ADMSERV_SERVERS_DIR", dir_.file("servers").c_str(), 1);
    setenv("SERVER_NAMES", "web1", 1);
    const std::string serverXml = dir_.file("servers/web1/server.xml");
    // Each fragment must print what it prints without the file: an empty list, the default
    // encoding, or a table without jobs. Only the unreadable server.xml is reported on standard
    // error.
    const struct {
        std::string fifo;
        std::vector<std::string> fragment;
        std::string out;
        std::string err;
    } cases[] = {
        {serverXml, {"-", "-", "collections"},
         "<INPUT type=\"HIDDEN\" name=\"collname\" value=\"\">\n"
         "<SELECT title=\"Select a collection\" name=\"collections\" size=\"1\">\n</SELECT>\n",
         "srchutil::getVSNode: Error parsing " + serverXml + ": not a regular file (error type 7)\n"},
        {dir_.file("bin/https/httpadmin/html/encodings.properties"), {"-", "-", "encodings"},
         "<TD NOWRAP WIDTH=\"17%\" ALIGN=\"left\"><b>Default Encoding:</b></TD><TD WIDTH=\"83%\" "
         "ALIGN=\"left\"><SELECT name=\"encoding\" title=\"Select encoding type\" size=\"1\">\n"
         "\t<OPTION value=\"ISO-8859-1\" selected>ISO-8859-1 (ISO-8859-1)</OPTION>\n</SELECT>\n</TD>",
         ""},
        {cronPath(), {"docs", "-", "table", "1"}, tableWithoutJobs(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment[2]);
        remove(c.fifo.c_str());
        ASSERT_TRUE(testsupport::makeFifoAsNobody(c.fifo));
        // runDriver is used instead of run, because run demands an empty standard error and one
        // case expects a message there.
        testsupport::ChildResult result = runDriver(c.fragment);
        EXPECT_EQ(result.exitCode, 0) << "killed after 120 s?\n" << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// The servers' user puts a link to a file of root's where the encodings file
// belongs, or on its way.
TEST_F(SchedulePage, NoLinkOfTheServersUserLeadsTheEncodingsToRootsFiles) {
    ASSERT_EQ(chown(dir_.path().c_str(), testsupport::NOBODY_UID, testsupport::NOGROUP_GID), 0);
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    setenv("ORBISK_ROOT", dir_.path().c_str(), 1);
    // A second directory, which stays root's, holds the files that the links point to.
    testsupport::TempDir roots;
    const std::string rootsEncodings = roots.file("bin/https/httpadmin/html/encodings.properties");
    ASSERT_EQ(testsupport::runCommand({"mkdir", "-p", roots.file("bin/https/httpadmin/html")}).exitCode, 0);
    // The text has the name=label form of an encodings entry. If a link were followed, the list
    // would offer an option named root, and the exact comparison below would fail.
    ASSERT_TRUE(testsupport::writeFile(roots.file("secret"), "root=secret\n"));
    ASSERT_TRUE(testsupport::writeFile(rootsEncodings, "root=secret\n"));
    // The order matters: the first case creates bin in the server root, and the second removes it
    // to put a link to root's bin in its place.
    const struct {
        const char* what;
        std::string plant;  ///< run by nobody with $1 the server root and $2 root's directory
    } cases[] = {
        {"at the file",
         "mkdir -p \"$1/bin/https/httpadmin/html\" && "
         "ln -s \"$2/secret\" \"$1/bin/https/httpadmin/html/encodings.properties\""},
        {"on the way", "rm -rf \"$1/bin\" && ln -s \"$2/bin\" \"$1/bin\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(testsupport::runAsNobody(c.plant, {dir_.path(), roots.path()}).exitCode, 0);
        // Both links must give the same list as a missing file. run also requires exit code 0 and
        // an empty standard error, so the refusal is silent.
        EXPECT_EQ(run({"-", "-", "encodings"}),
                  "<TD NOWRAP WIDTH=\"17%\" ALIGN=\"left\"><b>Default Encoding:</b></TD><TD WIDTH=\"83%\" "
                  "ALIGN=\"left\"><SELECT name=\"encoding\" title=\"Select encoding type\" size=\"1\">\n"
                  "\t<OPTION value=\"ISO-8859-1\" selected>ISO-8859-1 (ISO-8859-1)</OPTION>\n</SELECT>\n</TD>");
    }
}

// The note is fixed text that needs neither a collection nor a task type. It is compared in full,
// including the link to the scheduler's control page.
TEST_F(SchedulePage, RestartNote) {
    EXPECT_EQ(run({"-", "-", "restartcron"}),
              "<FONT FACE=\"PrimaSans BT, Verdana, sans-serif\" SIZE=\"3\">\n<center><table width=100% border=2>\n"
              "<tr><td align=center width=100%><hr size=0 width=0><FONT size=+2><b>Schedule Collection "
              "Maintenance</b></FONT><hr size=0 width=0></td></tr></table></center><p>\nIn order for your scheduled "
              "maintenance changes to take effect, please go to <a href=/https-admserv/bin/cronctrl>Schedulerd "
              "Control</a> and restart the Scheduler daemon.");
}

// This fragment is a complete response: the content type and the empty line that ends the headers
// come before the HTML. The argument becomes the page's title.
TEST_F(SchedulePage, NoCollectionsPage) {
    std::string out = run({"-", "-", "nocollections", "Search Schedules"});
    EXPECT_EQ(out.rfind("Content-type: text/html; charset=UTF-8\n\n<HTML>", 0), 0u);
    EXPECT_NE(out.find("<TITLE>Search Schedules</TITLE>"), std::string::npos);
    EXPECT_NE(out.find("<FONT COLOR=\"#AA0000\">WARNING:</FONT> No collections are created </B>"), std::string::npos);
}

// Values a hand-edited configuration or a request could hold: none may reach
// the markup as markup.
TEST_F(SchedulePage, EveryValueIsEscaped) {
    // The job's name is the collection and the task type below joined together, so the fragments
    // can find this job and print its command, time and days.
    writeJobs({{"Z\"<&z_\"<x>", "/r/bin/https/bin/searchadmin adddocs -pattern \"P<i>&'\" -enc E\"<e> -recursive true ",
                "T<t>", "D\"<d> Mon"}});
    std::string encodingsRoot = dir_.file("root");
    ASSERT_EQ(system(("mkdir -p '" + encodingsRoot + "/bin/https/httpadmin/html'").c_str()), 0);
    // One entry with markup in both its name, N"<n>, and its label, L<&l>.
    ASSERT_TRUE(testsupport::writeFile(encodingsRoot + "/bin/https/httpadmin/html/encodings.properties",
                                       "N\"<n>=L<&l>\n"));
    setenv("ORBISK_ROOT", encodingsRoot.c_str(), 1);
    const char* collection = "Z\"<&z";
    const char* taskType = "_\"<x>";
    // In text and attributes the characters \", <, > and & become entities, while a single quote
    // stays, as the attributes stand in double quotes. In the edit link they are percent-encoded
    // instead: Z\"<&z becomes Z%22%3C%26z. The title with %s%n must come out unchanged, which
    // shows that it is not taken as a printf format.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> escaped;
    } cases[] = {
        {{collection, taskType, "collection", "tasktype"}, {"Z&quot;&lt;&amp;z\n", "_&quot;&lt;x&gt;\n"}},
        {{collection, taskType, "collections", "tasktypes"}, {"value=\"Z&quot;&lt;&amp;z\"", "value=\"_&quot;&lt;x&gt;\""}},
        {{collection, taskType, "table", "0"},
         {"value=\"_&quot;&lt;x&gt;\"", "P&lt;i&gt;&amp;' (E&quot;&lt;e&gt;)", "T&lt;t&gt;", "D&quot;&lt;d&gt; Mon"}},
        {{collection, taskType, "table", "1"},
         {"collname=Z%22%3C%26z&tasktype=_%22%3Cx%3E\">edit</A>"}},
        {{"Z\"<&w", "-", "table", "1"}, {"There are no scheduled tasks for <b>Z&quot;&lt;&amp;w</b>"}},
        {{collection, taskType, "pareen"}, {"value=\"P&lt;i&gt;&amp;'\"", "L&lt;&amp;l&gt; (N&quot;&lt;n&gt;)"}},
        {{collection, taskType, "time", "1", "showtime", "showdays"}, {"value=\"T&lt;t&gt;\"", "T&lt;t&gt;D&quot;&lt;d&gt; Mon"}},
        {{collection, taskType, "encodings-selected", "N\"<n>"}, {"value=\"N&quot;&lt;n&gt;\" selected>"}},
        {{"-", "-", "patternrecursive", "\"><script>&", "0"}, {"value=\"&quot;&gt;&lt;script&gt;&amp;\""}},
        {{"-", "-", "nocollections", "Ti\"<&%s%n"}, {"<TITLE>Ti&quot;&lt;&amp;%s%n</TITLE>", "<B>Ti&quot;&lt;&amp;%s%n</B>"}},
    };
    // Pieces of the values above in their unescaped form, chosen so that they do not occur in the
    // pages' own markup.
    const char* raw[] = {"Z\"", "<&z", "_\"<x>", "P<i>", "E\"<e>", "T<t>", "D\"<d>", "N\"<n>", "L<&l>", "<script>", "Ti\""};
    for (const auto& c : cases) {
        std::string out = run(c.arguments);
        for (const std::string& escaped : c.escaped) {
            EXPECT_NE(out.find(escaped), std::string::npos) << c.arguments[2] << ": " << escaped << "\n" << out;
        }
        // Each output is searched for all the raw pieces, not just those of its own case, so a
        // value that slips in from another field is noticed too.
        for (const char* value : raw) {
            EXPECT_EQ(out.find(value), std::string::npos) << c.arguments[2] << ": " << value << "\n" << out;
        }
    }
    // This server's collection name holds a quote, a script tag and an ampersand. It comes from
    // the server's configuration rather than from an argument, and as the first collection listed
    // it is also the selected one.
    setenv("SERVER_NAMES", "hostile", 1);
    std::string listed = run({"-", "-", "collections"});
    EXPECT_NE(listed.find("\t<OPTION value=\"a&quot;&gt;&lt;script&gt;x&amp;y\" selected>a&quot;&gt;&lt;script&gt;x&amp;y</OPTION>\n"),
              std::string::npos)
        << listed;
    EXPECT_EQ(listed.find("<script>"), std::string::npos);
}

}  // namespace
