/*
 * Finds an attribute of a virtual server by scanning server.xml as text, tag by tag, without
 * building a tree. grab_docroot_from_xml takes the instance, class and server from the
 * environment, gets the path from getServerXmlPath and reads the whole file. findVsAttribute then
 * calls nextTag with one position that moves forward, and counts depth to tell children from
 * deeper descendants. The names of end tags are not compared with their start tags. The value
 * found is copied into the process-long store before the XML text goes away.
 */
#include "adminserv/server_xml.h"

#include "kept_texts.h"
#include "webcore/text_file.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace {

/// One start or end tag of an XML document; comments, declarations and
/// processing instructions are skipped.
struct Tag {
    std::string name;
    std::map<std::string, std::string> attributes;
    bool closing = false;
    bool empty = false;  ///< <name ... />
};

// Each entity is decoded once and not looked at again: "&amp;lt;" gives "&lt;", not "<". Anything
// not in the table, numeric references included, stays as written.
std::string decodeEntities(const std::string& text) {
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        bool decoded = false;
        for (const auto& [entity, character] : entities) {
            size_t length = strlen(entity);
            if (text.compare(i, length, entity) == 0) {
                out += character;
                // One less than the length, because the loop's own ++i adds the last step.
                i += length - 1;
                decoded = true;
                break;
            }
        }
        if (!decoded) {
            out += text[i];
        }
    }
    return out;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// Reads the next tag at or after at; false at the end or on a malformed tag.
bool nextTag(const std::string& xml, size_t& at, Tag& tag) {
    for (;;) {
        at = xml.find('<', at);
        if (at == std::string::npos) {
            return false;
        }
        // The order matters: a comment also begins with "<!", and under that rule it would end at
        // the first ">" inside it. Looking for "-->" skips tags that are commented out.
        const char* skipTo = xml.compare(at, 4, "<!--") == 0 ? "-->" : xml.compare(at, 2, "<?") == 0 ? "?>"
                             : xml.compare(at, 2, "<!") == 0                                        ? ">"
                                                                                                    : nullptr;
        if (!skipTo) {
            break;
        }
        at = xml.find(skipTo, at);
        if (at == std::string::npos) {
            return false;
        }
    }
    // Clears what the caller's previous tag left behind, since the same Tag is reused and
    // attributes would otherwise pile up.
    tag = Tag{};
    size_t i = at + 1;
    tag.closing = i < xml.size() && xml[i] == '/';
    i += tag.closing ? 1 : 0;
    while (i < xml.size() && !isSpace(xml[i]) && xml[i] != '>' && xml[i] != '/') {
        tag.name += xml[i++];
    }
    for (;;) {
        while (i < xml.size() && isSpace(xml[i])) {
            ++i;
        }
        if (i >= xml.size()) {
            return false;
        }
        if (xml[i] == '>' || xml.compare(i, 2, "/>") == 0) {
            tag.empty = xml[i] == '/';
            at = i + (tag.empty ? 2 : 1);
            return !tag.name.empty();
        }
        size_t equals = xml.find('=', i);
        if (equals == std::string::npos || equals + 1 >= xml.size()) {
            return false;
        }
        std::string name = xml.substr(i, equals - i);
        // Allows blanks before the equals sign, so id = "vs1" is stored under id.
        while (!name.empty() && isSpace(name.back())) {
            name.pop_back();
        }
        i = equals + 1;
        while (i < xml.size() && isSpace(xml[i])) {
            ++i;
        }
        char quote = i < xml.size() ? xml[i] : '\0';
        // A value ends only at the quote character that opened it, so it may hold the other quote,
        // ">" or "/>". An unquoted value finds no end and makes the tag malformed.
        size_t close = (quote == '"' || quote == '\'') ? xml.find(quote, i + 1) : std::string::npos;
        if (close == std::string::npos) {
            return false;
        }
        tag.attributes[name] = decodeEntities(xml.substr(i + 1, close - i - 1));
        i = close + 1;
    }
}

// A missing attribute reads as empty here, the same as one written with an empty value.
std::string attributeOf(const Tag& tag, const char* name) {
    auto found = tag.attributes.find(name);
    return found == tag.attributes.end() ? std::string() : found->second;
}

/// The attribute of the VS element, as documented in the header.
bool findVsAttribute(const std::string& xml, const char* classId, const char* vsId, const std::string& attribute,
                     std::string& value) {
    size_t at = 0;
    Tag tag;
    int depth = 0;
    // -1 until the class is found, then the depth at which its start tag stood. With SERVER at
    // depth 0 and the class at 1, its VS children are met at depth 2, and its end tag brings depth
    // back to 1.
    int classDepth = -1;
    while (nextTag(xml, at, tag)) {
        if (tag.closing) {
            --depth;
            if (depth == classDepth) {
                return false;  // only the first matching class is searched
            }
            continue;
        }
        if (classDepth < 0 && tag.name == "VSCLASS" && attributeOf(tag, "id") == classId) {
            classDepth = depth;
        } else if (classDepth >= 0 && depth == classDepth + 1 && tag.name == "VS" && attributeOf(tag, "id") == vsId) {
            // Looks in the map directly rather than through attributeOf, to tell a missing
            // attribute, which fails, from an empty one, which is returned as an empty value.
            auto found = tag.attributes.find(attribute);
            if (found == tag.attributes.end()) {
                return false;
            }
            value = found->second;
            return true;
        }
        // An empty tag has no end tag to take the depth back, so it must not raise it. The only
        // empty tag that can stand at classDepth is the class itself, which then has no children
        // to search.
        if (!tag.empty) {
            ++depth;
        } else if (depth == classDepth) {
            return false;
        }
    }
    return false;
}

// The name has to be a single path component, so that the path built from it stays directly under
// the servers directory. NULL is refused here, so callers may pass getenv's result unchecked.
bool safeInstanceName(const char* name) {
    return name && *name && !strchr(name, '/') && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

}  // namespace

extern "C" {

int getServerXmlPath(const char* serverNames, int, char* buffer, int size) {
    const char* directory = getenv("ADMSERV_SERVERS_DIR");
    if (!directory || !*directory || !safeInstanceName(serverNames) || !buffer || size <= 0) {
        return 1;
    }
    std::string path = std::string(directory) + "/" + serverNames + "/server.xml";
    // Equality is refused too, because the terminating NUL needs a byte: a buffer of 1024 takes a
    // path of at most 1023 characters. F_OK tests only that the file exists, so reading it can
    // still fail later.
    if (path.size() >= static_cast<size_t>(size) || access(path.c_str(), F_OK) != 0) {
        return 1;
    }
    memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}

char* grab_docroot_from_xml(const char* variable) {
    const char* serverNames = getenv("SERVER_NAMES");
    const char* classId = getenv("CLASS_NAME");
    const char* vsId = getenv("VS_ID");
    char path[1024];
    if (!variable || !classId || !vsId || getServerXmlPath(serverNames, 1, path, sizeof path) != 0) {
        return nullptr;
    }
    std::string xml;
    std::string value;
    std::string attribute = variable[0] == '$' ? variable + 1 : variable;
    // An unreadable or oversized file and a missing class, server or attribute all end in the same
    // NULL, so the caller cannot tell them apart.
    if (webcore::readTextFile(path, SERVER_XML_LIMIT, xml) != webcore::ReadResult::Read ||
        !findVsAttribute(xml, classId, vsId, attribute, value)) {
        return nullptr;
    }
    return adminserv::keepForProcess(value);
}

}  // extern "C"
