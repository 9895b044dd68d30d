#pragma once

#include <string>
#include <utility>
#include <vector>

#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The screen "FieldNameLookup": the field names (with their labels) of the controls that another
// registered screen builds for a new record's form, its list header or a preview, chosen by args
// "targetTableName" and "uiType". Each field keeps its position from 1 as card id, filtered or not.
class UiGenFieldNameLookup : public GenListForm {
public:
    UiGenFieldNameLookup();

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;

    // Field name to label in the controls' order; a repeated name takes the later label in its first place.
    static std::vector<std::pair<std::string, std::string>> fieldMap(const GenControls& controls);
};

}  // namespace neska
