// The test server's access log, made to list the internal operations of plug-ins too.
#pragma once

#include <string>

#include "directory_server.h"

namespace digesttest {

class InternalSearchLog {
public:
    /// Sets the access log's level to add internal operations and turns its buffering
    /// off; both come back as they were when the object goes.
    explicit InternalSearchLog(dirtest::ServerView& server);
    ~InternalSearchLog();
    InternalSearchLog(const InternalSearchLog&) = delete;
    InternalSearchLog& operator=(const InternalSearchLog&) = delete;

    bool ok() const { return ok_; }
    /// The internal searches logged for the last extended operation on the last connection
    /// bound as bindDn; -1 when there is no such operation in the log.
    int searchesOfLastExtendedOperation(const std::string& bindDn) const;

private:
    dirtest::ServerView& server_;
    std::string path_;
    std::string level_;
    std::string buffering_;
    bool ok_ = false;
};

}  // namespace digesttest
