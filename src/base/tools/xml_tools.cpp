#include "base/tools/xml_tools.h"

#include <cstring>
#include <string_view>

#include <pugixml.hpp>

namespace neska {

struct XmlTools::Impl {
    pugi::xml_document document;
};

namespace {

pugi::xml_node nodeOf(XmlNode node) { return pugi::xml_node(node.handle()); }

// "cbc:ID" -> "ID".
std::string_view localOf(std::string_view name) {
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool hasLocalName(const pugi::xml_node& node, std::string_view local) {
    return node.type() == pugi::node_element && localOf(node.name()) == local;
}

// XML white space only: the content is what the sender wrote, other characters are kept.
std::string trimXml(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t start = 0;
    size_t end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && isBlank(text[end - 1])) --end;
    return std::string(text.substr(start, end - start));
}

bool containsDoctype(const pugi::xml_node& node) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_doctype) return true;
    }
    return false;
}

}  // namespace

XmlTools::XmlTools() : impl_(std::make_unique<Impl>()) {}
XmlTools::~XmlTools() = default;
XmlTools::XmlTools(XmlTools&&) noexcept = default;
XmlTools& XmlTools::operator=(XmlTools&&) noexcept = default;

std::string XmlTools::notFoundText(const std::string& name) { return "Element <" + name + "> not found in XML."; }

Result<XmlTools> XmlTools::parse(const std::string& text) {
    XmlTools reader;
    // The doctype is kept as a node only to refuse it: pugixml never reads a DTD nor expands
    // an entity it declares, and a document that needs one is not one we accept.
    const unsigned options = pugi::parse_default | pugi::parse_doctype;
    pugi::xml_parse_result parsed =
        reader.impl_->document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        return failure("The XML text is not well-formed: " + std::string(parsed.description()) + " at offset " +
                       std::to_string(parsed.offset) + ".");
    }
    if (containsDoctype(reader.impl_->document)) return failure("XML with a DOCTYPE declaration is not accepted.");
    if (!reader.impl_->document.document_element()) return failure("The XML text is not well-formed: no document element.");
    return reader;
}

XmlNode XmlTools::root() const { return XmlNode(impl_->document.document_element().internal_object()); }

XmlNode XmlTools::find(const std::string& name) const { return findFrom(impl_->document, name); }

XmlNode XmlTools::find(const std::string& name, XmlNode under) const {
    if (!under) return XmlNode();
    return findFrom(nodeOf(under), name);
}

XmlNode XmlTools::findFrom(const pugi::xml_node& start, const std::string& name) {
    const std::string_view local = localOf(name);
    const pugi::xml_node found =
        start.find_node([local](const pugi::xml_node& node) { return hasLocalName(node, local); });
    return XmlNode(found.internal_object());
}

std::vector<XmlNode> XmlTools::findAll(const std::string& name) const { return findAllFrom(impl_->document, name); }

std::vector<XmlNode> XmlTools::findAll(const std::string& name, XmlNode under) const {
    if (!under) return {};
    return findAllFrom(nodeOf(under), name);
}

std::vector<XmlNode> XmlTools::findAllFrom(const pugi::xml_node& start, const std::string& name) {
    std::vector<XmlNode> found;
    const std::string_view local = localOf(name);
    // Depth first, in document order, without recursion.
    pugi::xml_node node = start.first_child();
    while (node) {
        if (hasLocalName(node, local)) found.emplace_back(node.internal_object());
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != start && !node.next_sibling()) node = node.parent();
        if (!node || node == start) break;
        node = node.next_sibling();
    }
    return found;
}

XmlNode XmlTools::child(XmlNode under, const std::string& name) {
    if (!under) return XmlNode();
    const std::string_view local = localOf(name);
    for (pugi::xml_node node = nodeOf(under).first_child(); node; node = node.next_sibling()) {
        if (hasLocalName(node, local)) return XmlNode(node.internal_object());
    }
    return XmlNode();
}

XmlNode XmlTools::firstDeeperThan(size_t levels) const {
    // Depth first, in document order; the depth follows each step down and up.
    const pugi::xml_node start = impl_->document;
    pugi::xml_node node = start.first_child();
    size_t depth = 1;
    while (node) {
        if (node.type() == pugi::node_element && depth > levels) return XmlNode(node.internal_object());
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node && node != start && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (!node || node == start) break;
        node = node.next_sibling();
    }
    return XmlNode();
}

std::optional<std::string> XmlTools::getValue(const std::string& name) { return valueOf(name, find(name)); }

std::optional<std::string> XmlTools::getValue(const std::string& name, XmlNode under) {
    return valueOf(name, find(name, under));
}

std::optional<std::string> XmlTools::getChildValue(const std::string& name, XmlNode under) {
    return valueOf(name, child(under, name));
}

std::optional<std::string> XmlTools::valueOf(const std::string& name, XmlNode node) {
    if (!node) {
        error = notFoundText(name);
        return std::nullopt;
    }
    error.clear();
    return text(node);
}

std::string XmlTools::text(XmlNode node) {
    if (!node) return "";
    return trimXml(nodeOf(node).text().get());
}

std::map<std::string, std::string> XmlTools::attributes(XmlNode node) {
    std::map<std::string, std::string> result;
    if (!node) return result;
    for (const pugi::xml_attribute& a : nodeOf(node).attributes()) result[a.name()] = a.value();
    return result;
}

std::optional<std::string> XmlTools::attribute(XmlNode node, const std::string& name) {
    if (!node) return std::nullopt;
    const pugi::xml_attribute a = nodeOf(node).attribute(name.c_str());
    if (!a) return std::nullopt;
    return std::string(a.value());
}

std::string XmlTools::localName(XmlNode node) {
    if (!node) return "";
    return std::string(localOf(nodeOf(node).name()));
}

std::string XmlTools::prefix(XmlNode node) {
    if (!node) return "";
    const std::string_view name = nodeOf(node).name();
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

XmlNode XmlTools::parent(XmlNode node) {
    if (!node) return XmlNode();
    const pugi::xml_node p = nodeOf(node).parent();
    return p.type() == pugi::node_element ? XmlNode(p.internal_object()) : XmlNode();
}

}  // namespace neska
