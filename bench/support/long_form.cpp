#include "support/long_form.h"

#include "screens/simple_form_generator/gen_card.h"

namespace neska::bench {

namespace {

constexpr int kGroups = 9;

Task<std::string> answerNothing(GenControls, PageRef) { co_return std::string(); }

// One framed group of 20 controls.
void addLongFormGroup(GenControls& out, int g, const std::map<std::string, std::string>& units, const DateTime& date) {
    const std::string n = std::to_string(g);
    out.push_back(GenControl::stick());
    out.push_back(GenControl::startRow());
    out.push_back(GenControl::text("Group " + n, {.textStyle = TextStyle{.fontWeight = 700}}));
    out.push_back(GenControl::textField("code" + n, "Code", {.initialValue = "IT" + n, .isNotEmpty = true,
                                                             .maxLength = 20, .widthPercentage = 30}));
    out.push_back(GenControl::textField("name" + n, "Name", {.initialValue = "Chair " + n, .widthPercentage = 70}));
    out.push_back(GenControl::startRow());
    out.push_back(GenControl::row());
    out.push_back(GenControl::dropdown("unit" + n, "Unit", {.dropdownItems = units, .initialValue = "PCS",
                                                            .widthPercentage = 50}));
    out.push_back(GenControl::dateTimePicker("date" + n, date, "Date", 50));
    out.push_back(GenControl::row());
    out.push_back(GenControl::endRow());
    out.push_back(GenControl::switchBox("active" + n, true, "Active", {.widthPercentage = 50}));
    out.push_back(GenControl::checkBox("stock" + n, false, "In stock", {.widthPercentage = 50}));
    out.push_back(GenControl::endRow());
    out.push_back(GenControl::stick());
    out.push_back(GenControl::separator("Details"));
    auto card = GenCard::make({GenCardColumn::fixedWidth({GenControl::text("Price")}, 70),
                               GenCardColumn::variableWidth({GenControl::text("12.50")}, 100)},
                              g);
    out.push_back(GenControl::genCardControl(std::move(card)));
    out.push_back(GenControl::buttonFunction("Print", answerNothing, {.widthPercentage = 50}));
    out.push_back(GenControl::buttonChildTable("Stock", "Stock", {.parentId = g}));
    out.push_back(GenControl::horizontalSpace());
}

}  // namespace

GenControls longForm(const std::map<std::string, std::string>& units, const DateTime& date) {
    GenControls out;
    out.reserve(kLongFormControls);
    for (int g = 0; g < kGroups; ++g) addLongFormGroup(out, g, units, date);
    out.push_back(GenControl::stick());
    out.push_back(GenControl::textField("remark", "Remark", {.isMultiline = true, .maxLines = 5}));
    out.push_back(GenControl::text("Totals"));
    for (const char* field : {"total", "vat", "discount", "paid", "due"})
        out.push_back(GenControl::textField(field, field, {.initialValue = "0.00", .isNumeric = true,
                                                           .isReadOnly = true, .widthPercentage = 20}));
    out.push_back(GenControl::stick());
    out.push_back(GenControl::row());
    out.push_back(GenControl::buttonEdit({.widthPercentage = 25}));
    out.push_back(GenControl::buttonSave({.widthPercentage = 25}));
    out.push_back(GenControl::buttonCancel({.widthPercentage = 25}));
    out.push_back(GenControl::buttonDelete({.widthPercentage = 25}));
    out.push_back(GenControl::row());
    out.push_back(GenControl::separator("History"));
    for (const char* when : {"Created", "Changed", "Exported", "Printed"})
        out.push_back(GenControl::text(when, {.fieldName = std::string("history") + when}));
    return out;
}

}  // namespace neska::bench
