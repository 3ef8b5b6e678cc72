// Schedule page fragment: the table of a collection's schedules.
#include <cstring>

#include "webadmin-native/cron_base.h"
#include "webadmin-native/schedule_page_html.h"
#include "webadmin-native/schedule_page_jobs.h"

using schedulepage::PieceValue;
using schedulepage::writePiece;

namespace {

// These constants are pieces for writePiece, not finished markup, hence the doubled percent signs.
constexpr char HEADER_CELL[] = "\t\t<TH width=\"20%%\" BGCOLOR=\"#9999cc\" ALIGN=\"center\">\n";
constexpr char HEADER_END[] = "\t\t</TH>\n";
constexpr char CENTRE_CELL[] = "\t\t<TD width=\"20%%\" ALIGN=\"center\">\n";
constexpr char LEFT_CELL[] = "\t\t<TD width=\"20%%\" ALIGN=\"left\">\n";
constexpr char CELL_END[] = "\t\t</TD>\n";

void writeHeaderCell(const char* title) {
    writePiece(HEADER_CELL);
    writePiece("\t\t\t<B><font color=\"white\">%s</font></B>\n", {title});
    writePiece(HEADER_END);
}

// Both modes have five columns: Delete comes first when not editing, Edit comes last when editing.
// The cells printTable writes per row and its colspan of 5 must match this.
void writeHeader(bool edit) {
    writePiece("<TABLE WIDTH=\"100%%\" ALIGN=\"center\" CELLSPACING=\"1\" CELLPADDING=\"0\" BORDER=\"1\">\n");
    writePiece("\t<TR>\n");
    if (!edit) {
        writeHeaderCell("Delete");
    }
    for (const char* title : {"Task", "Pattern (Encoding)", "Time", "Days"}) {
        writeHeaderCell(title);
    }
    if (edit) {
        writeHeaderCell("Edit");
    }
    writePiece("\t</TR>\n");
}

/// One cell: its opening, the piece with its values, and its end.
void writeCell(const char* opening, const char* piece, std::initializer_list<PieceValue> values) {
    // The opening gets no values, so a %s in it would vanish.
    writePiece(opening);
    writePiece(piece, values);
    writePiece(CELL_END);
}

}  // namespace

// Writes one row for each job of the current collection, or a single message row when there are
// none. A nonzero edit gives each row a link to change the schedule; zero gives it a checkbox to
// delete it.
void CronBase::printTable(int edit) {
    writeHeader(edit != 0);
    schedulepage::ScheduledJobs jobs(*this, collection_, nullptr);
    for (const https_cron_conf_list* job = jobs.first(); job; job = job->next) {
        const char* taskPart = getTaskType(job->name);
        // Only the first seven characters count, so a task part with more text after "Reindex"
        // still matches. A NULL or any other task part is shown as "Update".
        bool reindex = taskPart && strncmp(taskPart, "Reindex", 7) == 0;
        writePiece("\t<TR>\n");
        if (!edit) {
            // The checkbox sends the full task part, not the shortened label shown in the next
            // cell.
            writeCell(CENTRE_CELL,
                      "\t\t\t<INPUT type=\"CHECKBOX\" title=\"Select to delete the schedule\" name=\"tasktypes\" "
                      "value=\"%s\">\n",
                      {taskPart});
        }
        writeCell(LEFT_CELL, "\t\t\t%s", {reindex ? "Reindex" : "Update"});
        // A reindex row does not parse its command. The dashes keep its cell count at five.
        if (reindex) {
            writeCell(CENTRE_CELL, "\t\t\t---", {});
        } else {
            char pattern[CRON_COMMAND_SIZE];
            char encoding[CRON_COMMAND_SIZE];
            int recursive;
            parseCommand(job->obj->command, pattern, encoding, recursive);
            writeCell(LEFT_CELL, "\t\t\t%s (%s)", {pattern, encoding});
        }
        writeCell(LEFT_CELL, "\t\t\t%s", {job->obj->start_time});
        writeCell(LEFT_CELL, "\t\t\t%s", {job->obj->days});
        // A collection named a&b becomes a%26b. The encoded form has none of the characters
        // htmlEscape replaces, so the second step leaves it alone.
        if (edit) {
            // Each link value is made safe for the query first, then for the markup.
            writeCell(CENTRE_CELL,
                      "\t\t\t<A href=\"srcheditcron?editUpd=1&useraction=modify&collname=%s&tasktype=%s\">edit</A>\n",
                      {schedulepage::percentEncode(collection_), schedulepage::percentEncode(taskPart)});
        }
        writePiece("</TR>\n");
    }
    // The loop advanced its own pointer, so first() still tells whether there were any jobs.
    if (!jobs.first()) {
        writePiece("\t<TR>\n");
        writeCell("\t\t<TD colspan=\"5\" width=\"100%%\" ALIGN=\"center\">\n",
                  "\t\t\tThere are no scheduled tasks for <b>%s</b>", {collection_});
        writePiece("</TR>\n");
    }
    writePiece("</TABLE>\n");
}
