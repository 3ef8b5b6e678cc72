// A stand-in for the directory server's side of the plug-in interface: parameter
// blocks, a small directory of entries, access rights, the reversible-password
// decoder, the error log and the results sent. One host per process.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <slapi-plugin.h>

namespace fakehost {

/// A stored value "{REV}text" decodes to text; "{BAD}..." fails (-1); "{NULL}" decodes
/// to nothing (0, no clear text); any other value is not reversible (1).
using FakeEntry = std::map<std::string, std::vector<std::string>>;

struct SentResult {
    int code = 0;
    std::string text;
    std::optional<std::string> responseOid;
    std::optional<std::string> responseValue;
};

struct Host {
    std::map<std::string, FakeEntry> entries;
    /// The suffixes of the backends; a DN under none is held by the default backend.
    std::set<std::string> suffixes;
    /// Attributes the requester may compare.
    std::set<std::string> comparable;
    bool searchFails = false;            ///< slapi_search_internal gives no block
    std::optional<int> searchCode;        ///< the internal search's result code instead
    std::string searchFindsNothing;      ///< the DN whose search gives code 0 and no entries
    bool requesterIsRoot = false;
    std::set<int> unreadable;            ///< parameter numbers whose get fails
    std::set<int> unsettable;            ///< parameter numbers whose set fails

    std::vector<std::string> log;        ///< every error-log line, subsystem first
    std::vector<SentResult> sent;
    int openSearchBlocks = 0;            ///< search blocks not yet destroyed
    int searches = 0;                    ///< internal searches asked for
};

Host& host();
void resetHost();

/// A parameter block owned by the test.
class Block {
public:
    Block();
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Slapi_PBlock* get() const { return block_; }
    void setPointer(int number, void* value);
    void* pointer(int number) const;

private:
    Slapi_PBlock* block_;
};

}  // namespace fakehost
