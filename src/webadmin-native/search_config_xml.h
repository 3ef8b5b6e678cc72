// The virtual server's element in the web server's XML server configuration.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>

class ServerXmlDocument;

/// An element of a parsed server configuration, or a null node. Every copy
/// keeps the parsed document (and the XML library) alive, so the element and
/// its children stay valid as long as the node is held.
class DOM_Node {
public:
    DOM_Node() = default;
    DOM_Node(std::shared_ptr<const ServerXmlDocument> document, const xercesc::DOMElement* element)
        : document_(std::move(document)), element_(element) {}

    bool isNull() const { return element_ == nullptr; }
    const xercesc::DOMElement* element() const { return element_; }

private:
    std::shared_ptr<const ServerXmlDocument> document_;
    const xercesc::DOMElement* element_ = nullptr;
};

/// The VS element with id $VS_ID among the direct children of the first
/// VSCLASS element with id $CLASS_NAME in the XML configuration of the
/// instance $SERVER_NAMES; a null node when any of it is missing or the file
/// does not parse (reported on standard error). Only a regular file is read,
/// so a FIFO or a device there is refused without waiting on it. Of what lies
/// outside the file only a DTD that it names by a plain file name beside it
/// is read; entity expansion is limited; a file larger than 64 MB, or one that
/// would take the XML library more than 64 MB, is refused.
DOM_Node getVSNode();

namespace srchutil {

/// The VS element as getVSNode finds it, in the server configuration at
/// path; with text, that text is read as if it were the file's.
DOM_Node findVSNode(const char* path, const std::string* text, const char* classId, const char* vsId);
/// The element's attribute in UTF-8; "" when absent.
std::string attributeOf(const xercesc::DOMElement* element, const char* name);
/// The element's direct child elements named name, in document order.
std::vector<const xercesc::DOMElement*> childElements(const xercesc::DOMElement* element, const char* name);

}  // namespace srchutil
