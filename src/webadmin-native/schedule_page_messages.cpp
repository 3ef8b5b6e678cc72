// Schedule page fragments: the page without collections and the note to
// restart the scheduler.
#include "webadmin-native/cron_base.h"
#include "webadmin-native/schedule_page_html.h"

using schedulepage::writePiece;

namespace {

constexpr char FONT[] = "<FONT FACE=\"PrimaSans BT, Verdana, sans-serif\" SIZE=\"3\">";
constexpr char ADMIN_SERVER[] = "https-admserv";

}  // namespace

// Writes a complete CGI response, so nothing may be printed before it: the empty line after
// Content-type ends the headers. The title appears in both the TITLE and the coloured bar.
void CronBase::printNoCollectionsMsg(const char* title) {
    writePiece("Content-type: text/html; charset=UTF-8\n\n");
    writePiece("<HTML>\n<HEAD>\n<TITLE>%s</TITLE>\n</HEAD>\n", {title});
    writePiece("<BODY BGCOLOR=\"#FFFFFF\" LINK=\"#666699\" VLINK=\"#666699\" ALINK=\"#333366\">\n");
    writePiece(FONT);
    writePiece("\n<TABLE BORDER=\"0\" BGCOLOR=\"9999cc\" CELLPADDING=\"5\" CELLSPACING=\"0\" WIDTH=\"100%%\">\n");
    writePiece("<TR><TD NOWRAP><FONT COLOR=\"#FFFFFF\"><B>%s</B></FONT></TD></TR>\n</TABLE>\n", {title});
    writePiece("<P>\n<CENTER>");
    // This second FONT is closed just before </CENTER>, and the first one just before </BODY>.
    writePiece(FONT);
    writePiece("<B><FONT COLOR=\"#AA0000\">WARNING:</FONT> No collections are created </B></FONT></CENTER>\n");
    writePiece("</FONT>\n</BODY>\n</HTML>\n");
}

// Writes a fragment without headers or an HTML frame, so the page must already have been started.
void CronBase::printRestartCronMsg() {
    writePiece(FONT);
    writePiece("\n<center><table width=100%% border=2>\n");
    writePiece("<tr><td align=center width=100%%>");
    writePiece("<hr size=0 width=0><FONT size=+2>");
    writePiece("<b>Schedule Collection Maintenance</b>");
    writePiece("</FONT><hr size=0 width=0>");
    writePiece("</td></tr></table></center><p>\n");
    // The filled link is /https-admserv/bin/cronctrl. The href has no quotes, so the inserted name
    // must not contain spaces.
    writePiece("In order for your scheduled maintenance changes to take effect, please go to <a "
               "href=/%s/bin/cronctrl>Schedulerd Control</a> and restart the Scheduler daemon.",
               {ADMIN_SERVER});
}
