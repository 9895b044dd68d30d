#include "screens/ui_gen/tools/ui_gen_test_form.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/om_api/doc_row.h"
#include "screens/ui_gen/field/field.h"

namespace neska {

namespace {

constexpr ArgbColor kGrey = 0xFF9E9E9E;

std::int64_t whole(double v) { return static_cast<std::int64_t>(std::llround(v)); }
double at(const std::vector<double>& list, std::size_t i) { return i < list.size() ? list[i] : 0.0; }

TextStyle boldStyle() { return TextStyle{.fontSize = 14, .fontWeight = 700}; }

// The editable quantity of a row or of one of its sizes.
GenControlPtr quantity(GenControlPtr c) {
    c->textStyle = boldStyle();
    c->isButtons = true;
    return c;
}

// One row of the four read-only figures and the quantity.
void addFigures(GenControls& controls, const std::string& suffix, double ordered, double delivered,
                GenControlPtr entry) {
    Field::beginRow(controls);
    controls.push_back(UiGenTestForm::_integerControl("ord" + suffix, "ord", whole(ordered)));
    controls.push_back(UiGenTestForm::_integerControl("dlv" + suffix, "deliv", whole(delivered)));
    controls.push_back(UiGenTestForm::_integerControl("bo" + suffix, "BO", whole(ordered - delivered)));
    controls.push_back(UiGenTestForm::_integerControl("stock" + suffix, "stk", 5));
    controls.push_back(quantity(std::move(entry)));
    Field::finishRow(controls, {.resizeWidthPc = false});
}

}  // namespace

UiGenTestForm::UiGenTestForm() : GenListForm(kName) {
    formDelete = false;
    formSave = false;
}

Task<std::string> UiGenTestForm::genFormGetTitle(GenRequest) { co_return std::string("Test form only"); }

std::vector<DocRow> UiGenTestForm::sampleRows() {
    auto row = [](std::string item, std::string color, std::string name) {
        DocRow r;
        r.itemId = std::move(item);
        r.colorId = std::move(color);
        r.name = std::move(name);
        return r;
    };
    std::vector<DocRow> rows{row("ANNEAUBASQUET", "BLANC", "Anneau basquet"), row("ANOTHERBROL", "ROUGE", "Another brol"),
                             row("SIZED_ITEM", "ROUGE", "Size item")};
    rows[0].qty = 10;
    rows[0].dlv = 5;
    rows[1].qty = 20;
    rows[1].dlv = 10;
    rows[2].qtys = {2, 2, 2};
    rows[2].dlvs = {1, 1, 0};
    return rows;
}

GenControlPtr UiGenTestForm::_integerControl(std::string fieldName, std::string label, std::int64_t value) {
    GenControlPtr c = Field::integerControl(std::move(fieldName), std::move(label), value, 17);
    c->isReadOnly = true;
    c->textStyle = TextStyle{.color = kGrey, .fontSize = 14};
    return c;
}

std::string UiGenTestForm::sizeName(std::size_t index) {
    static const char* const names[] = {"S", "M", "L", "XL", "XXL"};
    return index < std::size(names) ? names[index] : std::to_string(index);
}

void UiGenTestForm::_addItem(GenControls& controls, const DocRow& row, int n) {
    std::string title;
    for (const std::string* part : {&row.itemId, &row.colorId, &row.name}) {
        if (part->empty()) continue;
        if (!title.empty()) title += " - ";
        title += *part;
    }
    controls.push_back(Field::textControl(title, {.textStyle = boldStyle()}));
    Field::beginStick(controls);
    const std::string number = std::to_string(n);
    if (row.dlvs.empty()) {
        addFigures(controls, number, row.qty, row.dlv,
                   Field::integerControl("qty-" + number, "deliv", whole(row.qty), 31));
    } else {
        const std::size_t sizes = std::max(row.qtys.size(), row.dlvs.size());
        for (std::size_t i = 0; i < sizes; ++i) {
            const double ordered = at(row.qtys, i);
            GenControlPtr entry = Field::stringControl("qty-" + number + "#" + std::to_string(i), sizeName(i), 10,
                                                       Field::integerText(whole(ordered)), 31);
            entry->isNumeric = true;
            entry->isInt = true;
            addFigures(controls, number + std::to_string(i), ordered, at(row.dlvs, i), std::move(entry));
        }
    }
    Field::finishStick(controls);
}

Task<GenControls> UiGenTestForm::genFormGetControls(GenRequest) {
    lastError.clear();
    GenControls controls;
    int n = 0;
    for (const DocRow& row : sampleRows()) _addItem(controls, row, ++n);
    co_return controls;
}

}  // namespace neska
