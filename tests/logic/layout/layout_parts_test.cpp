#include "logic/layout/invoice_templates/layout_parts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "logic/layout/invoice_templates/classic_code_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/classic_description_amount.h"
#include "logic/layout/invoice_templates/classic_description_qty_price_amount.h"
#include "logic/layout/invoice_templates/invoice_template.h"
#include "logic/layout/invoice_templates/invoice_with_address_background_image.h"
#include "logic/layout/invoice_templates/invoice_with_address_on_blue_background.h"
#include "logic/layout/invoice_templates/template_receipt.h"

namespace neska {
namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

size_t replaceAll(std::string& text, const std::string& from, const std::string& to) {
    size_t count = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        ++count;
    }
    return count;
}

// The definition lines and the elements of a layout text.
std::pair<std::string, nlohmann::json> parts(const std::string& text) {
    const size_t list = text.find("\n[");
    return {text.substr(0, list), nlohmann::json::parse(text.substr(list + 1))};
}

struct Mend {
    std::string from;
    std::string to;
    size_t count;
};

// Each built-in layout, put together from the shared parts, is the layout as it was written out
// whole (the files beside this test), apart from the cells that were mended: the blue layouts'
// quantity, which keeps its decimals and shows its unit, and their currency, the company's
// instead of a fixed EUR; the titles, the footers' words and the receipt's own texts in the
// customer's language; the columns of the document rows wide enough for their headings in each of
// the three languages.
// The definitions stay line for line.
TEST(LayoutParts, EachBuiltInLayoutIsTheWrittenOneButForItsMendedCells) {
    const Mend title = {"{{J.names#0}}", "{{L.journalName}}", 1};
    // The footers' words.
    const std::vector<Mend> footer = {{"Tel {{", "{{L.phone}} {{", 1}, {"Email: {{", "{{L.email}}: {{", 1},
                                      {"VAT: {{", "{{L.vat}}: {{", 1}};
    std::vector<Mend> classic = footer;
    classic.push_back({"Bank {{", "{{L.bank}} {{", 1});
    classic.push_back(title);
    std::vector<Mend> blue = {{"{{R.qty}}", "{{R.qtyUnit}}", 1},
                              {" EUR\"", " {{D.\xE2\x82\xAC}}\"", 8},
                              {"\"text\": \"INVOICE\"", "\"text\": \"{{L.invoice}}\"", 1},
                              {"Fax {{", "{{L.fax}} {{", 1}};
    blue.insert(blue.end(), footer.begin(), footer.end());
    std::vector<Mend> image = blue;
    image.insert(image.end(), {{"\"text\": \"Image\"", "\"text\": \"{{L.image}}\"", 1},
                               {"[100, 150, 40, 60, 70, 30, 60]", "[100, 134, 56, 60, 70, 30, 60]", 1},
                               {"\"type\": \"image\", \"width\": 40", "\"type\": \"image\", \"width\": 56", 1}});
    struct Case {
        std::unique_ptr<InvoiceTemplate> layout;
        std::vector<Mend> mends;
    };
    std::vector<Case> cases;
    auto with = [](std::vector<Mend> mends, const Mend& more) {
        mends.push_back(more);
        return mends;
    };
    cases.push_back({std::make_unique<TemplateClassicDescriptionQtyPriceAmount>(),
                     with(classic, {"[270, 60, 70, 30, 80]", "[240, 72, 88, 30, 80]", 1})});
    cases.push_back({std::make_unique<TemplateClassicCodeDescriptionQtyPriceAmount>(),
                     with(classic, {"[100, 170, 60, 70, 30, 80]", "[90, 150, 72, 88, 30, 80]", 1})});
    cases.push_back({std::make_unique<TemplateClassicDescriptionAmount>(), classic});
    cases.push_back({std::make_unique<TemplateInvoiceWithAddressOnBlueBackground>(), blue});
    cases.push_back({std::make_unique<TemplateInvoiceWithAddressBackgroundImage>(), image});
    cases.push_back({std::make_unique<TemplateReceipt>(),
                     {{"\"Receipt - {{D.date}}", "\"{{L.receipt}} - {{D.date}}", 1},
                      {"\"text\": \"Total\"", "\"text\": \"{{L.total}}\"", 1},
                      {"You was served by {{D.agentName}}\\nThank you for your visit!",
                       "{{L.servedBy}} {{D.agentName}}\\n{{L.thankYou}}!", 1}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout->name);
        std::string before = readWhole(std::string(NESKA_LAYOUT_DATA) + "/" + c.layout->name + ".layout");
        ASSERT_FALSE(before.empty());
        for (const Mend& m : c.mends) EXPECT_EQ(replaceAll(before, m.from, m.to), m.count) << m.from;
        if (c.layout->name == "receipt") {  // it pastes its definitions in: not JSON before that
            EXPECT_EQ(std::string(c.layout->templateText()), before);
            continue;
        }
        const auto [definesBefore, elementsBefore] = parts(before);
        const auto [defines, elements] = parts(std::string(c.layout->templateText()));
        EXPECT_EQ(defines, definesBefore);
        EXPECT_EQ(elements, elementsBefore) << elements.dump(1);
    }
}

}  // namespace
}  // namespace neska
