// The XML server configuration of a server instance.
//
// The configuration of instance <name> is "<dir>/<name>/server.xml", where
// <dir> is the environment variable ADMSERV_SERVERS_DIR.
#pragma once

/// The largest server.xml any reader takes, in bytes: far above a configuration of
/// 20000 virtual servers (2.8 MB).
#define SERVER_XML_LIMIT (64u << 20)

#ifdef __cplusplus
extern "C" {
#endif

/// Writes the path of the instance's XML configuration into buffer and
/// returns 0; nonzero when ADMSERV_SERVERS_DIR is unset, the name is empty or
/// holds "/" or is "." or "..", no such file exists or the path does not fit.
/// which: unused (callers pass 1).
int getServerXmlPath(const char* serverNames, int which, char* buffer, int size);

/// The document root of the virtual server that the CGI environment names
/// (SERVER_NAMES, CLASS_NAME, VS_ID): the attribute of the first VS element
/// with id VS_ID among the direct children of the first VSCLASS element with
/// id CLASS_NAME. The attribute is variable without its leading "$" ("$docroot"
/// reads "docroot"). NULL when any of it is missing. The text stays valid
/// until the process ends.
char* grab_docroot_from_xml(const char* variable);

#ifdef __cplusplus
}
#endif
