#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "logic/layout/layout_template.h"
#include "screens/simple_form_generator/layout_designer/layout_canvas.h"
#include "screens/simple_form_generator/layout_designer/layout_designer_state.h"

namespace neska {
namespace {

class LineMeasurer : public CanvasTextMeasurer {
public:
    double textHeight(const std::string&, double fontSize, bool, double) const override { return fontSize * 1.2; }
};

// A column holding a column ... levels deep, a text at the bottom.
std::string nested(int levels) {
    std::string out;
    for (int k = 0; k < levels; ++k) out += R"({"type":"column","children":[)";
    out += R"({"type":"text","text":"deep"})";
    for (int k = 0; k < levels; ++k) out += "]}";
    return out;
}

// Layouts are data from users and servers: one nested far past what a page shows is refused,
// by the canvas and by the designer, and never walked by their recursive builders.
TEST(LayoutDepthTest, ALayoutNestedPastWhatAPageShowsIsRefusedNeverACrash) {
    const LineMeasurer measurer;
    struct Case {
        int levels;
        bool drawn;
    };
    for (const Case& c : std::vector<Case>{{20, true}, {99, true}, {20'000, false}, {100'000, false}}) {
        SCOPED_TRACE(c.levels);
        std::vector<Json> elements;
        elements.push_back(Json::parse(R"({"type":"text","text":"top"})"));
        elements.push_back(Json::parse(nested(c.levels)));
        const CanvasPage page = LayoutCanvasGeometry::buildPage(elements, 628, 762, measurer);
        // The plain element is drawn either way; the deep one only while a page can show it.
        EXPECT_EQ(page.body.size(), c.drawn ? 2u : 1u);
        EXPECT_EQ(jsonNestedDeeperThan(elements[1], kMaxLayoutDepth), !c.drawn);

        const std::string text = "[" + nested(c.levels) + "]";
        EXPECT_EQ(InvoiceCanvasBuilder::parseInvoiceTemplateWithVariables(text).invoiceData.size(), c.drawn ? 1u : 0u);
        LayoutDesignerState designer;
        designer.setUp(text);
        EXPECT_EQ(designer.invoiceData->items.size(), c.drawn ? 1u : 0u);
    }
    EXPECT_NE(layoutTooDeepText().find("more than 200 levels deep"), std::string::npos);
}

}  // namespace
}  // namespace neska
