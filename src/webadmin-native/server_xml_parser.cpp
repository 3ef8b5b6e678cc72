#include "webadmin-native/server_xml_parser.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

#include "foundation/reached_file.h"

using namespace xercesc;

namespace {

/// Far above any real server DTD; a bigger file is not read.
constexpr size_t MAX_DTD_SIZE = 1 << 20;
/// Entity references expanded in one document. A server configuration needs
/// few; the limit keeps nested entities from growing without bound.
constexpr XMLSize_t ENTITY_EXPANSION_LIMIT = 100;

/// The system id as written, when it is a plain file name; "" otherwise
/// (a path, a URL, "." or "..").
std::string plainFileName(const XMLCh* systemId) {
    if (!systemId) {
        return std::string();
    }
    std::string name;
    for (const XMLCh* c = systemId; *c; ++c) {
        if (*c < 0x21 || *c > 0x7e || *c == '/' || *c == '\\' || *c == ':' || *c == '%') {
            return std::string();
        }
        name += static_cast<char>(*c);
    }
    return name == "." || name == ".." ? std::string() : name;
}

/// Reads a regular file whole, in the way of every file of the servers' user:
/// no link of that user's is followed and a FIFO or device is never waited on.
/// Sets problem on failure.
bool readPlainFile(const std::string& path, std::string& text, std::string& problem) {
    struct stat status;
    ReachedName reached;
    int error = readReachedFile(path, MAX_DTD_SIZE, text, status, reached);
    if (error != 0) {
        problem = error == EINVAL ? "not a regular file" : error == EFBIG ? "too large" : strerror(error);
        return false;
    }
    return true;
}

/// The bytes as a parser input that owns its copy of them.
InputSource* memoryInput(const std::string& bytes, const std::string& systemId) {
    auto* copy = new XMLByte[bytes.size() ? bytes.size() : 1];
    memcpy(copy, bytes.data(), bytes.size());
    return new MemBufInputSource(copy, bytes.size(), systemId.c_str(), true);
}

}  // namespace

namespace srchutil {

ServerXmlParser::ServerXmlParser(const std::string& documentPath, MemoryManager* memory)
    : XercesDOMParser(nullptr, memory) {
    size_t slash = documentPath.rfind('/');
    directory_ = slash == std::string::npos ? std::string(".") : documentPath.substr(0, slash ? slash : 1);
    limits_.setEntityExpansionLimit(ENTITY_EXPANSION_LIMIT);
    setValidationScheme(Val_Auto);
    setDoNamespaces(false);
    setSecurityManager(&limits_);
    setDisableDefaultEntityResolution(true);
    setXMLEntityResolver(this);
}

void ServerXmlParser::doctypeDecl(const DTDElementDecl& root, const XMLCh* const publicId, const XMLCh* const systemId,
                                  const bool hasIntSubset, const bool hasExtSubset) {
    XercesDOMParser::doctypeDecl(root, publicId, systemId, hasIntSubset, hasExtSubset);
    dtdName_ = hasExtSubset ? plainFileName(systemId) : std::string();
    // The internal subset, read first, may ask for entities of its own.
    dtdNext_ = !hasIntSubset;
}

void ServerXmlParser::endIntSubset() {
    XercesDOMParser::endIntSubset();
    dtdNext_ = true;
}

void ServerXmlParser::startExtSubset() {
    XercesDOMParser::startExtSubset();
    dtdNext_ = false;
}

InputSource* ServerXmlParser::resolveEntity(XMLResourceIdentifier* resource) {
    bool isDtd = dtdNext_;
    dtdNext_ = false;
    std::string text;
    if (isDtd && !dtdName_.empty() && resource && plainFileName(resource->getSystemId()) == dtdName_) {
        std::string why;
        if (!readPlainFile(directory_ + "/" + dtdName_, text, why)) {
            problem_ = "the document type definition " + dtdName_ + " cannot be read (" + why + ")";
            text.clear();
        }
    }
    // A skipped entity reads as empty: the parser would otherwise report it with its name.
    return memoryInput(text, text.empty() ? "skipped" : directory_ + "/" + dtdName_);
}

}  // namespace srchutil
