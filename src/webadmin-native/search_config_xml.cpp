#include "webadmin-native/search_config_xml.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>

#include "adminserv/report_error.h"
#include "adminserv/server_xml.h"
#include "foundation/reached_file.h"
#include "webadmin-native/limited_memory_manager.h"
#include "webadmin-native/server_xml_parser.h"

using namespace xercesc;

namespace {

constexpr char WHERE[] = "srchutil::getVSNode";
constexpr int XML_PATH_SIZE = 1024;
/// What the XML library may hold for one document while it parses it: its
/// DTD, the tree and every entity expansion. A server configuration of 20000
/// small virtual servers (2.8 MB) takes 50 MB.
constexpr size_t DOCUMENT_MEMORY_LIMIT = size_t(64) << 20;
/// The document is read whole before it is parsed; a larger one would not fit
/// in what the library may take for it.
constexpr size_t DOCUMENT_SIZE_LIMIT = SERVER_XML_LIMIT;
static_assert(DOCUMENT_SIZE_LIMIT <= DOCUMENT_MEMORY_LIMIT, "a document the reader takes fits in the parser's memory");

/// Element and attribute names are ASCII.
std::u16string xmlName(const char* name) {
    return std::u16string(name, name + strlen(name));
}

/// The text in UTF-8; "" when it cannot be transcoded.
std::string utf8(const XMLCh* text) {
    if (!text) {
        return std::string();
    }
    try {
        TranscodeToStr transcoded(text, "UTF-8");
        return std::string(reinterpret_cast<const char*>(transcoded.str()), transcoded.length());
    } catch (...) {
        return std::string();
    }
}

/// One use of the XML library: initialised while the object lives.
class XmlPlatform {
public:
    XmlPlatform() {
        try {
            XMLPlatformUtils::Initialize();
            ready_ = true;
        } catch (...) {
            ready_ = false;
        }
    }
    ~XmlPlatform() {
        if (ready_) {
            XMLPlatformUtils::Terminate();
        }
    }
    XmlPlatform(const XmlPlatform&) = delete;
    XmlPlatform& operator=(const XmlPlatform&) = delete;

    bool ready() const { return ready_; }

private:
    bool ready_;
};

/// Keeps the first fatal error of a parse; the parser ignores validity errors.
class FatalErrorKeeper : public HandlerBase {
public:
    void fatalError(const SAXParseException& error) override {
        if (first_.empty()) {
            first_ = utf8(error.getMessage()) + " (line " + std::to_string(error.getLineNumber()) + ")";
        }
    }

    const std::string& first() const { return first_; }

private:
    std::string first_;
};

bool hasId(const DOMElement* element, const char* id) {
    return srchutil::attributeOf(element, "id") == id;
}

}  // namespace

/// A parsed server configuration; the parser owns the document.
class ServerXmlDocument {
public:
    /// Parses the file at path, or text as if it were that file's; NULL
    /// after reporting why it could not.
    static std::shared_ptr<const ServerXmlDocument> load(const char* path, const std::string* text);

    const DOMDocument* document() const { return parser_ ? parser_->getDocument() : nullptr; }

private:
    /// The first problem of parsing text as the file at path's; "" when there was none.
    std::string parse(const char* path, const std::string& text);

    XmlPlatform platform_;  // first in, last out: the parser needs the library
    srchutil::LimitedMemoryManager memory_{DOCUMENT_MEMORY_LIMIT};
    std::unique_ptr<srchutil::ServerXmlParser> parser_;
};

std::string ServerXmlDocument::parse(const char* path, const std::string& text) {
    FatalErrorKeeper errors;
    std::string problem;
    try {
        parser_ = std::make_unique<srchutil::ServerXmlParser>(path, &memory_);
        parser_->setErrorHandler(&errors);
        parser_->parse(MemBufInputSource(reinterpret_cast<const XMLByte*>(text.data()), text.size(), path));
        problem = !parser_->problem().empty() ? parser_->problem() : errors.first();
    } catch (const XMLException& error) {
        problem = utf8(error.getMessage());
    } catch (const DOMException& error) {
        problem = utf8(error.getMessage());
    } catch (const OutOfMemoryException&) {
        problem = "the document needs more than " + std::to_string(memory_.limit() >> 20) + " MB of memory";
    } catch (...) {
        problem = "the parser failed";
    }
    if (parser_) {
        parser_->setErrorHandler(nullptr);
    }
    // Looking through the tree takes little more.
    memory_.lift();
    return problem;
}

std::shared_ptr<const ServerXmlDocument> ServerXmlDocument::load(const char* path, const std::string* text) {
    std::shared_ptr<ServerXmlDocument> loaded(new (std::nothrow) ServerXmlDocument());
    if (!loaded) {
        return nullptr;
    }
    if (!loaded->platform_.ready()) {
        report_error(SYSTEM_ERROR, WHERE, "Error initializing XMLPlatformUtils");
        return nullptr;
    }
    std::string read;
    if (!text) {
        // The servers' user may put a FIFO, a device or a link there: only a regular file is read.
        std::string unread = readReachedRegularFile(path, DOCUMENT_SIZE_LIMIT, &read);
        if (!unread.empty()) {
            report_error(SYSTEM_ERROR, WHERE, ("Error parsing " + unread).c_str());
            return nullptr;
        }
        text = &read;
    }
    std::string problem = loaded->parse(path, *text);
    if (problem.empty() && !loaded->document()) {
        problem = "no document";
    }
    if (!problem.empty()) {
        std::string report = std::string("Error parsing ") + path + ": " + problem;
        report_error(SYSTEM_ERROR, WHERE, report.c_str());
        return nullptr;
    }
    return loaded;
}

DOM_Node getVSNode() {
    const char* serverNames = getenv("SERVER_NAMES");
    const char* classId = getenv("CLASS_NAME");
    const char* vsId = getenv("VS_ID");
    char path[XML_PATH_SIZE];
    if (!classId || !vsId || getServerXmlPath(serverNames, 1, path, sizeof path) != 0) {
        return DOM_Node();
    }
    return srchutil::findVSNode(path, nullptr, classId, vsId);
}

namespace srchutil {

DOM_Node findVSNode(const char* path, const std::string* text, const char* classId, const char* vsId) {
    std::shared_ptr<const ServerXmlDocument> loaded = ServerXmlDocument::load(path, text);
    if (!loaded) {
        return DOM_Node();
    }
    DOMNodeList* classes = loaded->document()->getElementsByTagName(xmlName("VSCLASS").c_str());
    // Each getLength() walks the whole document.
    const XMLSize_t classCount = classes ? classes->getLength() : 0;
    for (XMLSize_t i = 0; i < classCount; ++i) {
        auto* vsClass = static_cast<const DOMElement*>(classes->item(i));
        if (!hasId(vsClass, classId)) {
            continue;
        }
        // Only the first class of that id is searched.
        for (const DOMElement* vs : childElements(vsClass, "VS")) {
            if (hasId(vs, vsId)) {
                return DOM_Node(loaded, vs);
            }
        }
        break;
    }
    return DOM_Node();
}

std::string attributeOf(const DOMElement* element, const char* name) {
    return utf8(element->getAttribute(xmlName(name).c_str()));
}

std::vector<const DOMElement*> childElements(const DOMElement* element, const char* name) {
    std::u16string wanted = xmlName(name);
    std::vector<const DOMElement*> children;
    for (const DOMElement* child = element->getFirstElementChild(); child; child = child->getNextElementSibling()) {
        if (XMLString::equals(child->getTagName(), wanted.c_str())) {
            children.push_back(child);
        }
    }
    return children;
}

}  // namespace srchutil
