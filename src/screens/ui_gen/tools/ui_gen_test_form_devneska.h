#pragma once

#include <map>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/page_host.h"

namespace neska {

// The developer sample of the common control kinds: a text field, a date, a text, a switch, two
// drop-downs over a small sample map, an explanation, a whole number, the payment-mode lookup, two
// multiple choices (the sample map, the point-of-sale agents) and a button that shows the text
// field's value in a pop-up.
class UiGenTestFormDevNeSka : public GenListForm {
public:
    static constexpr const char* kName = "TestFormDevNeSka";

    UiGenTestFormDevNeSka();
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // The sample map: "01" with an empty name, "02" "Champ 1", "03" "Champ 2", "04" "Champ 3".
    static std::map<std::string, std::string> sampleMap();
    // "Button 1": a pop-up with the current value of "result" and the button "OK"; answers "".
    static Task<std::string> validButton1(GenControls controls, PageRef context);
};

}  // namespace neska
