#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"

namespace pugi {
struct xml_node_struct;
class xml_node;
}

namespace neska {

// One element of a parsed XML text; empty when nothing was found. Valid while its XmlTools lives.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node_struct* node) : node_(node) {}
    explicit operator bool() const { return node_ != nullptr; }
    pugi::xml_node_struct* handle() const { return node_; }

private:
    pugi::xml_node_struct* node_ = nullptr;
};

// A reader over one parsed XML text. Elements are found by their local name, whatever prefix
// the sender gave them: "cbc:ID" matches <cbc:ID>, <ID> and <ns3:ID>. Names are written with
// their usual prefix so that a missing element is reported as the reader of the document knows it.
// No DTD is read and no entity other than the five predefined ones and character references is
// expanded: a text with a DOCTYPE is refused.
class XmlTools {
public:
    XmlTools();
    ~XmlTools();
    XmlTools(XmlTools&&) noexcept;
    XmlTools& operator=(XmlTools&&) noexcept;

    // The reader, or why the text cannot be read (not well-formed, with the offset; a DOCTYPE).
    static Result<XmlTools> parse(const std::string& text);

    // The text "Element <name> not found in XML." after a failed getValue, else "".
    std::string error;

    // The document element.
    XmlNode root() const;
    // The first element of that local name in the document, in document order.
    XmlNode find(const std::string& name) const;
    // The same under `under` (itself not counted); nothing under an empty handle, so that a
    // missing block never lets the search run over the whole document.
    XmlNode find(const std::string& name, XmlNode under) const;
    // Every element of that local name in the document, or under `under`, in document order.
    std::vector<XmlNode> findAll(const std::string& name) const;
    std::vector<XmlNode> findAll(const std::string& name, XmlNode under) const;
    // The first element of that local name among the children of `under` (not deeper down);
    // nothing under an empty handle, so that child(child(a, "x"), "y") reads a path.
    static XmlNode child(XmlNode under, const std::string& name);
    // The first element, in document order, that lies more than `levels` elements deep (the
    // document element is level 1); none when the whole document stays within. Walked without
    // recursion, and it stops at the first one: cheap on any nesting.
    XmlNode firstDeeperThan(size_t levels) const;
    // find, then its text; sets `error` (cleared on success).
    std::optional<std::string> getValue(const std::string& name);
    std::optional<std::string> getValue(const std::string& name, XmlNode under);
    // child, then its text; sets `error` as getValue does.
    std::optional<std::string> getChildValue(const std::string& name, XmlNode under);
    // The element's own text, trimmed, references decoded; "" for an empty handle.
    static std::string text(XmlNode node);
    // Its attributes by name (as written, prefix included).
    static std::map<std::string, std::string> attributes(XmlNode node);
    static std::optional<std::string> attribute(XmlNode node, const std::string& name);
    // The local name of the element ("cbc:ID" gives "ID").
    static std::string localName(XmlNode node);
    // The prefix of the element ("cbc:" for <cbc:ID>, "" without one).
    static std::string prefix(XmlNode node);
    static XmlNode parent(XmlNode node);

    static std::string notFoundText(const std::string& name);

private:
    static XmlNode findFrom(const pugi::xml_node& start, const std::string& name);
    static std::vector<XmlNode> findAllFrom(const pugi::xml_node& start, const std::string& name);
    std::optional<std::string> valueOf(const std::string& name, XmlNode node);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace neska
