/*
 * Parses short XML texts and checks what the lookups give back, from elements and children to
 * depths, text and attributes, and then which texts the parser refuses. Lookups take a prefixed
 * name such as "cbc:ID" but compare only its local part. getValue and getChildValue also set the
 * error field, to a not-found text on a miss and to "" on a hit, so a check of xml.error must come
 * right after the lookup it is about.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tools/xml_tools.h"

namespace neska {
namespace {

XmlTools parsed(const std::string& text) {
    Result<XmlTools> xml = XmlTools::parse(text);
    EXPECT_TRUE(xml.ok()) << xml.error();
    // A failed parse is recorded above without ending the test, so an empty XmlTools goes back and
    // the caller's own checks still run.
    return xml.ok() ? std::move(xml).value() : XmlTools();
}

TEST(XmlTools, ElementsAreFoundByLocalNameWhateverTheirPrefix) {
    const std::vector<std::string> documents = {
        R"(<a:Root xmlns:a="x" xmlns:c="y"><c:Party><c:CustomizationID>no</c:CustomizationID><c:ID> P1 </c:ID></c:Party><c:ID>R</c:ID></a:Root>)",
        R"(<Root><ns3:Party xmlns:ns3="y"><CustomizationID>no</CustomizationID><ID> P1 </ID></ns3:Party><ID>R</ID></Root>)",
    };
    for (const std::string& text : documents) {
        XmlTools xml = parsed(text);
        // First in document order; a longer name that ends the same does not match.
        EXPECT_EQ(xml.getValue("cbc:ID").value_or("?"), "P1") << text;
        EXPECT_EQ(xml.error, "");
        const XmlNode party = xml.find("cac:Party");
        ASSERT_TRUE(party) << text;
        EXPECT_EQ(xml.getValue("cbc:ID", party).value_or("?"), "P1");
        // Party's ID and Root's own; CustomizationID is not counted. Below Party only the first of
        // them is left.
        EXPECT_EQ(xml.findAll("cbc:ID").size(), 2u);
        EXPECT_EQ(xml.findAll("cbc:ID", party).size(), 1u);
        EXPECT_EQ(XmlTools::localName(party), "Party");
    }
}

TEST(XmlTools, MissingElementsGiveTheNotFoundTextAndNeverSearchTheWholeDocument) {
    // The prefix cbc is declared nowhere in this text, and it still parses.
    XmlTools xml = parsed("<Root><cbc:ID>1</cbc:ID></Root>");
    EXPECT_FALSE(xml.getValue("cac:Item"));
    EXPECT_EQ(xml.error, "Element <cac:Item> not found in XML.");
    // Under a block that is not there, nothing is found, not the document's own ID.
    EXPECT_FALSE(xml.getValue("cbc:ID", xml.find("cac:Item")));
    EXPECT_EQ(xml.error, "Element <cbc:ID> not found in XML.");
    // An empty node means "nothing to search"; leaving the node out, as in the next line, means
    // the whole document.
    EXPECT_TRUE(xml.findAll("cbc:ID", XmlNode()).empty());
    EXPECT_EQ(xml.getValue("cbc:ID").value_or("?"), "1");
    EXPECT_EQ(xml.error, "");
}

TEST(XmlTools, ChildrenAreFoundAtTheirOwnLevelOnly) {
    XmlTools xml = parsed(R"(<R><L><Sub><ID>deep</ID></Sub><cbc:ID>own</cbc:ID><P><A>1</A></P></L><ID>doc</ID></R>)");
    const XmlNode line = xml.find("L");
    // The line's own ID, not the first one below it in document order.
    EXPECT_EQ(xml.getValue("cbc:ID", line).value_or("?"), "deep");
    // getValue goes through all descendants and meets the ID in Sub first; getChildValue looks at
    // the direct children of L and so passes Sub over.
    EXPECT_EQ(xml.getChildValue("cbc:ID", line).value_or("?"), "own");
    EXPECT_EQ(xml.error, "");
    EXPECT_EQ(XmlTools::text(XmlTools::child(XmlTools::child(line, "P"), "A")), "1");
    EXPECT_FALSE(XmlTools::child(line, "A"));  // a grandchild is not a child
    EXPECT_FALSE(xml.getChildValue("A", XmlTools::child(line, "Missing")));
    EXPECT_EQ(xml.error, "Element <A> not found in XML.");
}

TEST(XmlTools, TheFirstElementBeyondADepthIsFoundWithoutRecursion) {
    // <R> is level 1; text, comments and instructions have no level of their own.
    XmlTools flat = parsed("<?pi x?><R><!--c--><A>t<B/></A><C/></R>");
    // A is at level 2 and B at level 3, so nothing lies beyond 3.
    EXPECT_FALSE(flat.firstDeeperThan(3));
    EXPECT_EQ(XmlTools::localName(flat.firstDeeperThan(2)), "B");
    EXPECT_EQ(XmlTools::localName(flat.firstDeeperThan(1)), "A");
    EXPECT_EQ(XmlTools::localName(flat.firstDeeperThan(0)), "R");
    // Far deeper than any stack would take a recursive walk (the parse itself is iterative).
    const size_t levels = 200000;
    std::string deep;
    for (size_t i = 0; i < levels; ++i) deep += "<e>";
    deep += "<last/>";
    for (size_t i = 0; i < levels; ++i) deep += "</e>";
    XmlTools xml = parsed("<R>" + deep + "</R>");
    // R is level 1 and the e elements are levels 2 to 200001, which puts last at 200002: found
    // beyond levels + 1, not beyond levels + 2.
    EXPECT_EQ(XmlTools::localName(xml.firstDeeperThan(levels + 1)), "last");
    EXPECT_FALSE(xml.firstDeeperThan(levels + 2));
    EXPECT_EQ(XmlTools::localName(XmlTools::parent(xml.firstDeeperThan(64))), "e");
}

TEST(XmlTools, TextAndAttributesAreDecoded) {
    XmlTools xml = parsed(R"(<R><N schemeID="0208" note='a &amp; b'>
        Caf&#233; &amp; Fils &#x263A; &lt;1&gt;
    </N><E/></R>)");
    const XmlNode n = xml.find("N");
    // The line breaks and blanks around the text are trimmed, and decimal, hexadecimal and named
    // references are all decoded.
    EXPECT_EQ(XmlTools::text(n), "Café & Fils ☺ <1>");
    EXPECT_EQ(XmlTools::attribute(n, "schemeID").value_or("?"), "0208");
    EXPECT_EQ(XmlTools::attribute(n, "note").value_or("?"), "a & b");  // single quotes too
    EXPECT_FALSE(XmlTools::attribute(n, "mimeCode"));
    EXPECT_EQ(XmlTools::attributes(n).size(), 2u);
    // An element that is there but empty gives "", not a missing value, which would show here as
    // "?".
    EXPECT_EQ(xml.getValue("E").value_or("?"), "");
}

TEST(XmlTools, RefusesDoctypesAndTextsThatAreNotWellFormed) {
    struct Case {
        std::string text;
        std::string expected;  // part of the error
    };
    const std::vector<Case> cases = {
        {R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY e SYSTEM "file:///etc/passwd">]><r>&e;</r>)", "DOCTYPE"},
        {R"(<!DOCTYPE r><r/>)", "DOCTYPE"},
        {"<r><a></r>", "Start-end tags mismatch at offset 8"},
        {"<r>", "not well-formed"},
        {"", "not well-formed"},
        {"just text", "not well-formed"},
    };
    for (const Case& c : cases) {
        Result<XmlTools> xml = XmlTools::parse(c.text);
        ASSERT_FALSE(xml.ok()) << c.text;
        // Offsets count from 0: in "<r><a></r>" the closing tag starts at 6, and 8 is its name.
        EXPECT_NE(xml.error().find(c.expected), std::string::npos) << c.text << " -> " << xml.error();
    }
}

}  // namespace
}  // namespace neska
