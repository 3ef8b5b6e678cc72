// Schedule page fragments: the collection, task type, pattern, encoding,
// time and day fields of the schedule forms.
#include <cstring>
#include <memory>

#include "webadmin-native/cron_base.h"
#include "webadmin-native/encodings.h"
#include "webadmin-native/schedule_page_html.h"
#include "webadmin-native/schedule_page_jobs.h"
#include "webadmin-native/search_config.h"

using schedulepage::PieceValue;
using schedulepage::ScheduledJobs;
using schedulepage::writePiece;

namespace {

// The values fill the option's value, its attribute word and its visible text, in that order.
constexpr char OPTION[] = "\t<OPTION value=\"%s\" %s>%s</OPTION>\n";
const char* const TASK_TYPES[] = {"Reindex", "Update"};

// NULL equals nothing, not even another NULL, so an unset choice marks no option.
bool same(const char* a, const char* b) {
    return a && b && strcmp(a, b) == 0;
}

// shortName is what printDays looks for in a job's days, and checkbox is a piece whose one %s
// takes "checked" or nothing. The table's order is the order on the page.
const struct {
    const char* shortName;
    const char* checkbox;
} DAY_BOXES[] = {
    {"Sun", "<INPUT type=\"CHECKBOX\" name=\"sunday\" title=\"Sunday\" value=\"sunday\" %s>&nbsp;<b>Sunday</b>&nbsp;"},
    {"Mon", "<INPUT type=\"CHECKBOX\" name=\"monday\" title=\"Monday\" value=\"monday\" %s>&nbsp;<b>Monday</b>&nbsp;"},
    {"Tue",
     "<INPUT type=\"CHECKBOX\" name=\"tuesday\" title=\"Tuesday\" value=\"tuesday\" %s>&nbsp;<b>Tuesday</b>&nbsp;"},
    {"Wed", "<INPUT type=\"CHECKBOX\" name=\"wednesday\" title=\"Wednesday\" value=\"wednesday\" "
            "%s>&nbsp;<b>Wednesday</b>&nbsp;"},
    {"Thu", "<INPUT type=\"CHECKBOX\" name=\"thursday\" title=\"Thursday\" value=\"thursday\" "
            "%s>&nbsp;<b>Thursday</b>&nbsp;"},
    {"Fri", "<INPUT type=\"CHECKBOX\" name=\"friday\" title=\"Friday\" value=\"friday\" %s>&nbsp;<b>Friday</b>&nbsp;"},
    {"Sat", "<INPUT type=\"CHECKBOX\" name=\"saturday\" title=\"Saturday\" value=\"saturday\" "
            "%s>&nbsp;<b>Saturday</b>&nbsp;"},
};

}  // namespace

// Writes the name twice, as visible text and as the hidden field the form sends back. An unset
// collection leaves both empty.
void CronBase::printCollection() {
    writePiece("%s", {collection_});
    writePiece("\n<INPUT type=\"HIDDEN\" name=\"collname\" value=\"%s\">\n", {collection_});
}

// Writes the hidden current collection and a list of all of them. With none set, the first name
// becomes the object's collection, so fragments printed later from the same object work on it too.
void CronBase::printCollections() {
    std::unique_ptr<char*, void (*)(char**)> names(grab_collectionInfo_fromxml(), freeCollectionList);
    if (!collection_ && names && names.get()[0]) {
        // The list goes at the end of this fragment: the object keeps a copy.
        chosenCollection_ = names.get()[0];
        // collection_ points into chosenCollection_, which lives as long as the object, and not
        // into names, which is freed on return. This must come before the hidden field that shows
        // it.
        collection_ = chosenCollection_.c_str();
    }
    writePiece("<INPUT type=\"HIDDEN\" name=\"collname\" value=\"%s\">\n", {collection_});
    writePiece("<SELECT title=\"Select a collection\" name=\"collections\" size=\"1\">\n");
    // Without a list the loop does not run, and an empty SELECT is written.
    for (char** name = names.get(); name && *name; ++name) {
        writePiece(OPTION, {*name, PieceValue::attributeWord(same(*name, collection_), "selected"), *name});
    }
    writePiece("</SELECT>\n");
}

void CronBase::printTaskType() {
    writePiece("%s", {taskType_});
    writePiece("\n<INPUT type=\"HIDDEN\" name=\"tasktype\" value=\"%s\">\n", {taskType_});
}

void CronBase::printTaskTypes() {
    // A task type set here marks no option.
    const char* marked = taskType_;
    // The default is kept in the object, so later fragments look up "Reindex" jobs. marked was
    // read before this and stays NULL, so the hidden field says "Reindex" while neither option
    // carries "selected".
    if (!taskType_) {
        taskType_ = TASK_TYPES[0];
    }
    writePiece("<INPUT type=\"HIDDEN\" name=\"tasktype\" value=\"%s\">\n", {taskType_});
    writePiece("<SELECT title=\"Select a task type\" name=\"tasknames\" size=\"1\">\n");
    for (const char* type : TASK_TYPES) {
        writePiece(OPTION, {type, PieceValue::attributeWord(same(marked, type), "selected"), type});
    }
    writePiece("</SELECT>\n");
}

void CronBase::printRecursive(int on) {
    writePiece("<INPUT type=\"CHECKBOX\" title=\"Select to include subdirectories\" name=\"recursive\" value=\"true\" "
               "%s>&nbsp;<b>Include Subdirectories</b>",
               {PieceValue::attributeWord(on != 0, "checked")});
}

// Writes one whole table row. The widths are doubled as 17%% because writePiece turns %% into a
// single %.
void CronBase::printPatternRecursive(const char* pattern, int recursive) {
    writePiece("<TR><TD NOWRAP WIDTH=\"17%%\" ALIGN=\"left\"><b>Pattern:</b></TD><TD WIDTH=\"83%%\" ALIGN=\"left\">");
    writePiece("<INPUT type=\"TEXT\" title=\"Enter pattern\" name=\"pattern\" value=\"%s\">", {pattern});
    printRecursive(recursive);
    writePiece("</TD></TR>");
}

// Writes the pattern, recursion and encoding rows from the first job of the current collection and
// task type. If either is unset or no job is found, it prints nothing.
void CronBase::printPaReEn() {
    if (!collection_ || !taskType_) {
        return;
    }
    char pattern[CRON_COMMAND_SIZE];
    char encoding[CRON_COMMAND_SIZE];
    int recursive;
    {
        // The inner block releases the jobs as soon as the command is parsed, on the early return
        // as well. Printing then needs only the local pattern, encoding and recursive values.
        ScheduledJobs jobs(*this, collection_, taskType_);
        if (!jobs.first()) {
            return;
        }
        parseCommand(jobs.first()->obj->command, pattern, encoding, recursive);
    }
    printPatternRecursive(pattern, recursive);
    writePiece("<TR>");
    printEncodings(encoding);
    writePiece("</TR>");
}

// Writes two table cells but no row, so the caller must supply the TR around them, as printPaReEn
// does. NULL for selected means DEFAULT_ENCODING.
void CronBase::printEncodings(const char* selected) {
    std::unique_ptr<Encodings> encodings(get_supported_encodings());
    writePiece("<TD NOWRAP WIDTH=\"17%%\" ALIGN=\"left\"><b>Default Encoding:</b></TD><TD WIDTH=\"83%%\" ALIGN=\"left\">");
    if (!selected) {
        selected = DEFAULT_ENCODING;
    }
    writePiece("<SELECT name=\"encoding\" title=\"Select encoding type\" size=\"1\">\n");
    // next() has to come before each read of name and value. With no encodings object the SELECT
    // stays empty.
    while (encodings && encodings->next()) {
        writePiece("\t<OPTION value=\"%s\" %s>%s (%s)</OPTION>\n",
                   {encodings->name, PieceValue::attributeWord(same(encodings->name, selected), "selected"),
                    encodings->value, encodings->name});
    }
    encodings.reset();
    writePiece("</SELECT>\n</TD>");
}

void CronBase::printEncodings() {
    printEncodings(nullptr);
}

// A zero fromJob passes a NULL collection, for which ScheduledJobs holds no jobs, so the field
// comes out empty for a new schedule. Otherwise it shows the first job's start time.
void CronBase::printTime(int fromJob) {
    ScheduledJobs jobs(*this, fromJob ? collection_ : nullptr, taskType_);
    writePiece("<INPUT type=\"TEXT\" name=\"time\" title=\"Enter/Edit Time\" value=\"%s\">",
               {jobs.first() ? jobs.first()->obj->start_time : nullptr});
}

void CronBase::printDays(int fromJob) {
    ScheduledJobs jobs(*this, fromJob ? collection_ : nullptr, taskType_);
    // days points into the held job, so jobs must stay in scope until the loop is done.
    const char* days = jobs.first() ? jobs.first()->obj->days : nullptr;
    for (const auto& day : DAY_BOXES) {
        // A case-sensitive substring search: days containing "Mon" and "Wed" tick those two boxes,
        // and NULL days tick none.
        bool ticked = days && strstr(days, day.shortName);
        writePiece(day.checkbox, {PieceValue::attributeWord(ticked, "checked")});
    }
}

// Writes the first job's days as plain text, unlike the boxes of printDays, and nothing when there
// is no job.
void CronBase::printShowDays() {
    ScheduledJobs jobs(*this, collection_, taskType_);
    if (jobs.first()) {
        writePiece("%s", {jobs.first()->obj->days});
    }
}

// The read-only counterpart of printTime: it always looks at the current collection and writes no
// input field.
void CronBase::printShowTime() {
    ScheduledJobs jobs(*this, collection_, taskType_);
    if (jobs.first()) {
        writePiece("%s", {jobs.first()->obj->start_time});
    }
}
