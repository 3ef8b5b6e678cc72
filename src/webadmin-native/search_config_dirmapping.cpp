/*
 * Fills a table that maps directories to the URIs they are served under. The object configuration
 * gives the document root, prefix directories and user homes; the virtual server's XML element
 * then adds its enabled web applications. Each step works on the caller's table, and a source that
 * is missing simply adds nothing.
 */
#include "webadmin-native/search_config.h"

#include <cstring>
#include <string>

#include "adminserv/obj_conf.h"
#include "adminserv/server_xml.h"

namespace {

constexpr char OBJECT[] = "default";
constexpr char NAME_TRANS[] = "NameTrans";
constexpr char DOCROOT_VARIABLE[] = "$docroot";

// An absent attribute reads as "" and so counts as enabled; the match is case-sensitive, so "TRUE"
// does not.
bool enabledValue(const std::string& enabled) {
    return enabled.empty() || enabled == "yes" || enabled == "1" || enabled == "on" || enabled == "true";
}

void addDocumentRoot(SimpleStringHash* table) {
    pblock* block = grab_pblock(1, OBJECT, NAME_TRANS, "document-root", nullptr, nullptr);
    const char* root = block ? INTpblock_findval("root", block) : nullptr;
    // Only the exact text is replaced; "$docroot/sub" would be added as written.
    if (root && strcmp(root, DOCROOT_VARIABLE) == 0) {
        root = grab_docroot_from_xml(root);
    }
    if (root) {
        table->add(root, "/");
    }
}

void addPrefixDirectories(SimpleStringHash* table) {
    pblock** blocks = list_pblocks(1, OBJECT, NAME_TRANS, "pfx2dir");
    for (pblock** block = blocks; block && *block; ++block) {
        const char* name = INTpblock_findval("name", *block);
        // Blocks named "cgi" are left out. One without dir or from adds nothing, as add refuses
        // NULL.
        if (!name || strcmp(name, "cgi") != 0) {
            table->add(INTpblock_findval("dir", *block), INTpblock_findval("from", *block));
        }
    }
}

void addUserHomes(SimpleStringHash* table) {
    pblock** blocks = list_pblocks(1, OBJECT, NAME_TRANS, "unix-home");
    const char* from = blocks && blocks[0] ? INTpblock_findval("from", blocks[0]) : nullptr;
    if (!from) {
        return;
    }
    const char* subdir = INTpblock_findval("subdir", blocks[0]);
    // Only the first block counts: from "/~" with subdir "public_html" gives the key
    // "/~USERNAME/public_html".
    std::string key = std::string(from) + "USERNAME/" + (subdir ? subdir : "");
    table->add(key.c_str(), from);
}

}  // namespace

void grab_dirmapping_from_objconf(SimpleStringHash* table) {
    if (!table) {
        return;
    }
    addDocumentRoot(table);
    addPrefixDirectories(table);
    addUserHomes(table);
}

void grab_webapps_fromxml(SimpleStringHash* table) {
    DOM_Node vs = table ? getVSNode() : DOM_Node();
    if (vs.isNull()) {
        return;
    }
    for (const xercesc::DOMElement* webapp : srchutil::childElements(vs.element(), "WEBAPP")) {
        if (!enabledValue(srchutil::attributeOf(webapp, "enabled"))) {
            continue;
        }
        // The document goes away with vs: the table keeps its own copies.
        std::string uri = srchutil::attributeOf(webapp, "uri");
        // When keep runs out of memory it returns NULL, and add then leaves this application out.
        const char* value = uri.empty() ? "/" : table->keep(uri);
        table->add(srchutil::attributeOf(webapp, "path").c_str(), value);
    }
}

void get_dirmapping_for_vs(SimpleStringHash* table) {
    grab_dirmapping_from_objconf(table);
    grab_webapps_fromxml(table);
}
