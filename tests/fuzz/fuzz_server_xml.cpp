// Reads arbitrary server configurations as if they lay in a directory that
// holds a secret file and a FIFO named as a DTD, and checks that no text of
// the virtual server found ever holds the secret. A wait on the FIFO shows
// up as a timeout.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include "webadmin-native/search_config_xml.h"

namespace {

constexpr char SECRET[] = "fuzz-secret-8c41";
std::string directory;

/// The element's text in UTF-8, attributes and text of all it holds.
std::string allTextOf(const xercesc::DOMElement* element) {
    std::string text;
    for (const char* name : {"id", "name", "uri", "path", "enabled"}) {
        text += srchutil::attributeOf(element, name);
    }
    char* content = xercesc::XMLString::transcode(element->getTextContent());
    if (content) {
        text += content;
        xercesc::XMLString::release(&content);
    }
    for (const xercesc::DOMElement* child = element->getFirstElementChild(); child;
         child = child->getNextElementSibling()) {
        text += allTextOf(child);
    }
    return text;
}

void removeDirectory() {
    unlink((directory + "/secret").c_str());
    unlink((directory + "/server.dtd").c_str());
    rmdir(directory.c_str());
}

}  // namespace

// Xerces-C 3.2.4 loses a declaration made while reading the prolog of every
// document that names an external document type.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:xercesc_3_2::XMLScanner::scanProlog\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Held for the whole run, so each read does not start the library anew.
    xercesc::XMLPlatformUtils::Initialize();
    char made[] = "/tmp/fuzz_server_xml.XXXXXX";
    if (!mkdtemp(made)) {
        abort();
    }
    directory = made;
    atexit(removeDirectory);
    FILE* secret = fopen((directory + "/secret").c_str(), "w");
    if (!secret || fputs(SECRET, secret) < 0 || fclose(secret) != 0 ||
        mkfifo((directory + "/server.dtd").c_str(), 0600) != 0) {
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string path = directory + "/server.xml";
    DOM_Node vs = srchutil::findVSNode(path.c_str(), &text, "vsclass1", "vs1");
    if (!vs.isNull() && allTextOf(vs.element()).find(SECRET) != std::string::npos) {
        abort();
    }
    return 0;
}
