// The search configuration readers of the search-administration programs:
// a virtual server's search collections and its directory-to-URI table.
#pragma once

#include "webadmin-native/search_config_xml.h"
#include "webadmin-native/search_string_hash.h"

/// The names of the virtual server's search collections in document order,
/// NULL-terminated; NULL when the virtual server was not found (or memory
/// ran out). The caller frees it with freeCollectionList.
char** grab_collectionInfo_fromxml();
/// Frees the names and the list; NULL is allowed.
void freeCollectionList(char** list);

/// Adds the default object's document root, "pfx2dir" directories (but for
/// the one named "cgi") and the first "unix-home" template of the object
/// configuration.
void grab_dirmapping_from_objconf(SimpleStringHash* table);
/// Adds the path and URI of every enabled web application of the virtual server.
void grab_webapps_fromxml(SimpleStringHash* table);
/// Both, the object configuration first: its entries win.
void get_dirmapping_for_vs(SimpleStringHash* table);
