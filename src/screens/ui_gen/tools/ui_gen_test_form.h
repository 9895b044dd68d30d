#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct DocRow;

// The developer sample of quantity entry: three document rows made in memory (never stored), each
// in a frame under its title, with read-only ordered, delivered, back-order and stock figures and
// an editable quantity with plus and minus buttons, one row of them per size for a row sold by size.
class UiGenTestForm : public GenListForm {
public:
    static constexpr const char* kName = "TestForm";

    UiGenTestForm();
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The three sample rows: two without sizes, the third with ordered 2, 2, 2 and delivered 1, 1, 0.
    static std::vector<DocRow> sampleRows();
    // Appends row n's title, frame and quantity rows.
    static void _addItem(GenControls& controls, const DocRow& row, int n);
    // A read-only whole number, 17 % wide, in grey 14-point text.
    static GenControlPtr _integerControl(std::string fieldName, std::string label, std::int64_t value);
    // The label of a size by its index: "S", "M", "L", "XL", "XXL", then the index itself.
    static std::string sizeName(std::size_t index);
};

}  // namespace neska
