/*
 * Answers queries for directives from a configuration that is parsed once, at the first valid
 * query, and then kept in memory. parse turns each directive line into a Directive that owns its
 * block, and both public functions scan these in file order through matches. The callers get
 * pointers into this shared state, so directives are not changed or removed after loading. One
 * mutex covers the loading, the scans and the growth of the stored lists.
 */
#include "adminserv/obj_conf.h"

#include "webcore/text_file.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

/// Far above any object configuration; a larger one is not read.
constexpr size_t OBJ_CONF_LIMIT = size_t(4) << 20;

// Lets unique_ptr release a block through the library's own function, so a directive dropped
// halfway through parsing frees its block too.
struct BlockDeleter {
    void operator()(pblock* block) const { INTpblock_free(block); }
};

struct Directive {
    std::string object;
    std::string kind;
    std::unique_ptr<pblock, BlockDeleter> block;
};

struct Configuration {
    std::vector<Directive> directives;
    std::deque<std::vector<pblock*>> lists;  ///< the arrays list_pblocks handed out
};

// Both public functions hold this for their whole run, since list_pblocks appends to the shared
// lists even after loading.
std::mutex configurationMutex;

/// Reads one word or quoted value at text[at]; at moves past it.
std::string readValue(const std::string& text, size_t& at) {
    std::string value;
    if (at < text.size() && text[at] == '"') {
        for (++at; at < text.size() && text[at] != '"'; ++at) {
            // The backslash is dropped and the next character taken as it is, so an escaped quote
            // does not end the value: "a\"b" reads a"b.
            if (text[at] == '\\' && at + 1 < text.size()) {
                ++at;
            }
            value += text[at];
        }
        // Steps over the closing quote. When the quote is missing, the value is the rest of the
        // line and at ends one past the size, which the callers' at < size() tests accept as the
        // end.
        ++at;
        return value;
    }
    while (at < text.size() && text[at] != ' ' && text[at] != '\t') {
        value += text[at++];
    }
    return value;
}

void skipBlanks(const std::string& text, size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r')) {
        ++at;
    }
}

/// A directive line: the kind, then name=value pairs into the block.
bool parseDirective(const std::string& line, Directive& directive) {
    size_t at = 0;
    directive.kind = readValue(line, at);
    directive.block.reset(INTpblock_create(4));
    if (!directive.block) {
        return false;
    }
    for (skipBlanks(line, at); at < line.size(); skipBlanks(line, at)) {
        size_t equals = line.find('=', at);
        if (equals == std::string::npos) {
            return false;
        }
        std::string name = line.substr(at, equals - at);
        at = equals + 1;
        std::string value = readValue(line, at);
        // The name is everything up to the next equals sign, so a stray word ends up inside it: in
        // x fn=send the name would be "x fn", which the blank gives away.
        if (name.empty() || name.find_first_of(" \t") != std::string::npos ||
            INTpblock_nvinsert(name.c_str(), value.c_str(), directive.block.get()) != 0) {
            return false;
        }
    }
    return true;
}

void parse(const std::string& text, Configuration& configuration) {
    std::string object;
    // Each line is taken by value because its leading blanks are erased, which lets indented
    // comments, Object lines and directives be recognised at position 0.
    for (std::string line : webcore::splitLines(text)) {
        size_t at = 0;
        skipBlanks(line, at);
        line.erase(0, at);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line.compare(0, 7, "Object ") == 0) {
            at = 7;
            skipBlanks(line, at);
            object = readValue(line, at);
            continue;
        }
        Directive directive;
        if (parseDirective(line, directive)) {
            // A line that fails to parse is left out and the reading goes on. A directive above
            // the first Object line gets the empty object name.
            directive.object = object;
            configuration.directives.push_back(std::move(directive));
        }
    }
}

/// The configuration, read on first use; an unreadable file gives an empty one.
Configuration& configuration() {
    // The initializer runs once, so later edits to the file or to the environment variable have no
    // effect in this process. A missing, unreadable or too large file leaves the configuration
    // empty for good.
    static Configuration loaded = [] {
        Configuration read;
        const char* path = getenv("ADMSERV_OBJ_CONF");
        std::string text;
        if (path && webcore::readTextFile(path, OBJ_CONF_LIMIT, text) == webcore::ReadResult::Read) {
            parse(text, read);
        }
        return read;
    }();
    return loaded;
}

bool matches(const Directive& directive, const char* object, const char* kind, const char* function) {
    // A directive without fn can never match, whatever the other arguments are.
    const char* fn = INTpblock_findval("fn", directive.block.get());
    return directive.object == object && directive.kind == kind && fn && strcmp(fn, function) == 0;
}

}  // namespace

extern "C" {

pblock* grab_pblock(int which, const char* object, const char* directive, const char* function,
                    const char* paramName, const char* paramValue) {
    if (which != 1 || !object || !directive || !function) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(configurationMutex);
    for (const Directive& candidate : configuration().directives) {
        if (!matches(candidate, object, directive, function)) {
            continue;
        }
        const char* value = paramName ? INTpblock_findval(paramName, candidate.block.get()) : nullptr;
        // Without paramName the first match is enough. With paramName but a NULL paramValue
        // nothing matches, even if the directive holds that parameter.
        if (!paramName || (value && paramValue && strcmp(value, paramValue) == 0)) {
            return candidate.block.get();
        }
    }
    return nullptr;
}

pblock** list_pblocks(int which, const char* object, const char* directive, const char* function) {
    if (which != 1 || !object || !directive || !function) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(configurationMutex);
    std::vector<pblock*> found;
    for (const Directive& candidate : configuration().directives) {
        if (matches(candidate, object, directive, function)) {
            found.push_back(candidate.block.get());
        }
    }
    if (found.empty()) {
        return nullptr;
    }
    found.push_back(nullptr);
    // The list moves into the configuration so that its array outlives the call. Adding at the end
    // of a deque leaves the earlier lists where they are, so arrays handed out before stay valid.
    // Each successful call stores a new list.
    configuration().lists.push_back(std::move(found));
    return configuration().lists.back().data();
}

}  // extern "C"
