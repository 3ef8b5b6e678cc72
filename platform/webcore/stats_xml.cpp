/*
 * Turns a block of statistics in memory into an XML document and writes it, or the matching DTD,
 * to an NSPR file. The header is copied out and its magic and two counts are checked before a
 * record is read; then the whole text is built as one string and written. The block comes without
 * a length, so it must hold as many records as its header counts. Both entry points return the
 * number of bytes written, or -1.
 */
#include "webcore/stats_xml.h"

#include "webcore/plist.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <prio.h>
#include <string>

namespace {

// Bounds that no statistics file of a running server comes near.
constexpr uint32_t maxCounters = 4096;
constexpr uint32_t maxThreads = 65536;

const char statsDtd[] =
    "<!ELEMENT stats (counter*, thread*)>\n"
    "<!ATTLIST stats version CDATA #REQUIRED>\n"
    "<!ELEMENT counter EMPTY>\n"
    "<!ATTLIST counter name CDATA #REQUIRED value CDATA #REQUIRED>\n"
    "<!ELEMENT thread EMPTY>\n"
    "<!ATTLIST thread id CDATA #REQUIRED busy (0|1) #REQUIRED requests CDATA #REQUIRED>\n";

// Stops at a NUL or after limit characters, whichever comes first, so a name that fills its array
// without a NUL is not read past its end. "R&D" becomes "R&amp;D".
std::string escapeXml(const char* text, size_t limit) {
    std::string out;
    for (size_t i = 0; i < limit && text[i]; ++i) {
        switch (text[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += text[i]; break;
        }
    }
    return out;
}

bool writeAll(PRFileDesc* file, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        PRInt32 n = PR_Write(file, text.data() + done, static_cast<PRInt32>(text.size() - done));
        // Zero counts as failure too, since done would not move and the loop would not end.
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string formatStats(const unsigned char* bytes, const stats_file_header& header, PList_t list) {
    const char* dtd = PListFindValue(list, "dtd");
    const char* thread = PListFindValue(list, "thread");
    // Threads are listed unless the value is exactly "disable"; a missing parameter or another
    // value keeps them.
    bool withThreads = !(thread && strcmp(thread, "disable") == 0);

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (dtd && *dtd) {
        xml += "<!DOCTYPE stats SYSTEM \"" + escapeXml(dtd, strlen(dtd)) + "\">\n";
    }
    xml += "<stats version=\"1\">\n";
    const unsigned char* at = bytes + sizeof header;
    char number[32];
    for (uint32_t i = 0; i < header.counterCount; ++i, at += sizeof(stats_counter)) {
        stats_counter counter;
        // Copied into a local because the block need not be aligned for the record type.
        memcpy(&counter, at, sizeof counter);
        snprintf(number, sizeof number, "%" PRIu64, counter.value);
        xml += "  <counter name=\"" + escapeXml(counter.name, sizeof counter.name) + "\" value=\"" + number +
               "\"/>\n";
    }
    // Goes on from where the counter loop left at: the thread records follow the last counter
    // directly.
    for (uint32_t i = 0; withThreads && i < header.threadCount; ++i, at += sizeof(stats_thread)) {
        stats_thread thread;
        memcpy(&thread, at, sizeof thread);
        snprintf(number, sizeof number, "%" PRIu64, thread.requests);
        xml += "  <thread id=\"" + std::to_string(thread.id) + "\" busy=\"" + (thread.busy ? "1" : "0") +
               "\" requests=\"" + number + "\"/>\n";
    }
    xml += "</stats>\n";
    return xml;
}

}  // namespace

extern "C" {

int write_stats_xml(PRFileDesc* file, const void* stats, PList_t list) {
    if (!file || !stats) {
        return -1;
    }
    stats_file_header header;
    memcpy(&header, stats, sizeof header);
    if (memcmp(header.magic, STATS_FILE_MAGIC, sizeof header.magic) != 0 || header.counterCount > maxCounters ||
        header.threadCount > maxThreads) {
        return -1;
    }
    std::string xml = formatStats(static_cast<const unsigned char*>(stats), header, list);
    // After a failed write the file may already hold the start of the text.
    return writeAll(file, xml) ? static_cast<int>(xml.size()) : -1;
}

int write_stats_dtd(PRFileDesc* file) {
    if (!file) {
        return -1;
    }
    // sizeof counts the array's closing NUL, which is not written.
    return writeAll(file, statsDtd) ? static_cast<int>(sizeof statsDtd - 1) : -1;
}

}  // extern "C"
