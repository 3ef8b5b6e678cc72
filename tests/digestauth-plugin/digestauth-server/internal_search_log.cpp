/*
 * Counts the internal searches an extended operation sets off by reading the server's access log.
 * The constructor remembers the log's path, level and buffering and changes the last two, the
 * destructor writes the remembered values back, and the count rereads the whole log file on each
 * call. The object must therefore exist before the operation to be counted runs.
 */
#include "internal_search_log.h"

#include <fstream>
#include <regex>

namespace digesttest {

namespace {

const char kConfig[] = "cn=config";
const char kLevel[] = "nsslapd-accesslog-level";
const char kBuffering[] = "nsslapd-accesslog-logbuffering";
const int kInternalOperations = 4;

std::string first(const dirtest::EntryValues& values, const std::string& name) {
    auto found = values.find(name);
    return found == values.end() || found->second.empty() ? "" : found->second.front();
}

}  // namespace

InternalSearchLog::InternalSearchLog(dirtest::ServerView& server) : server_(server) {
    dirtest::EntryValues config = server_.read(kConfig);
    path_ = first(config, "nsslapd-accesslog");
    level_ = first(config, kLevel);
    buffering_ = first(config, kBuffering);
    if (path_.empty() || level_.empty() || buffering_.empty()) {
        return;
    }
    // Or-ing keeps the levels already set: 256 becomes 260, and 4 stays 4. The second setting is
    // tried only when the first succeeded.
    ok_ = server_.replace(kConfig, kLevel, std::to_string(std::stoi(level_) | kInternalOperations)) == LDAP_SUCCESS &&
          server_.replace(kConfig, kBuffering, "off") == LDAP_SUCCESS;
}

InternalSearchLog::~InternalSearchLog() {
    if (!level_.empty() && !buffering_.empty()) {
        server_.replace(kConfig, kLevel, level_);
        server_.replace(kConfig, kBuffering, buffering_);
    }
}

int InternalSearchLog::searchesOfLastExtendedOperation(const std::string& bindDn) const {
    std::ifstream log(path_);
    const std::string bind = " BIND dn=\"" + bindDn + "\" ";
    const std::regex connectionField("conn=([0-9]+) ");
    const std::regex extendedOperation("conn=([0-9]+) op=([0-9]+) EXT ");
    std::string connection;
    std::string operation;
    int searches = -1;
    for (std::string line; std::getline(log, line);) {
        std::smatch match;
        if (line.find(bind) != std::string::npos && std::regex_search(line, match, connectionField)) {
            connection = match[1].str();
            // Nothing is counted again until the newly bound connection logs an extended
            // operation.
            operation.clear();
        } else if (std::regex_search(line, match, extendedOperation) && match[1].str() == connection) {
            // For conn=5 op=2 the counted lines hold "conn=5 (Internal) op=2("; the bracket keeps
            // op=21 out.
            operation = "conn=" + connection + " (Internal) op=" + match[2].str() + "(";
            searches = 0;
        } else if (!operation.empty() && line.find(operation) != std::string::npos &&
                   line.find(" SRCH base=") != std::string::npos) {
            ++searches;
        }
    }
    return searches;
}

}  // namespace digesttest
