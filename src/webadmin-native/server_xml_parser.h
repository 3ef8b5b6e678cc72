// The XML parser of the server-configuration reader, and what it lets the
// parser read besides the document itself.
#pragma once

#include <string>

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>

namespace srchutil {

/// A DOM parser (automatic validation, no namespaces) that reads the
/// document's own DTD only when the DOCTYPE names it by a plain file name
/// beside the document, and then as a regular local file without blocking.
/// Every other external entity or DTD (other directories, URLs, devices,
/// FIFOs) reads as empty, and entity expansion is limited. Needs the XML library
/// initialised, and the memory manager, while it lives.
class ServerXmlParser : public xercesc::XercesDOMParser, private xercesc::XMLEntityResolver {
public:
    /// documentPath: the server configuration whose directory may hold the DTD;
    /// memory: where the parser and its document take their memory from.
    ServerXmlParser(const std::string& documentPath, xercesc::MemoryManager* memory);

    /// Why the document's own DTD could not be read; "" when it could (or none was named).
    const std::string& problem() const { return problem_; }

private:
    xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override;
    void doctypeDecl(const xercesc::DTDElementDecl& root, const XMLCh* const publicId, const XMLCh* const systemId,
                     const bool hasIntSubset, const bool hasExtSubset) override;
    void endIntSubset() override;
    void startExtSubset() override;

    xercesc::SecurityManager limits_;
    std::string directory_;
    std::string dtdName_;    ///< the DOCTYPE's system id when a plain file name
    bool dtdNext_ = false;   ///< the next entity asked for is the DOCTYPE's DTD
    std::string problem_;
};

}  // namespace srchutil
