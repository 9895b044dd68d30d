#pragma once

#include <string>
#include <utility>

#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/task.h"

namespace neska::test {

// A customer form of a screen registered in code: framed groups of rows whose fields share the
// width by percentages, a separator, a lone field in a row, and a button; with withNote, a row of
// a wrapping note beside a field before the button.
class CustomerFormScreen : public GenListForm {
public:
    CustomerFormScreen(std::string name, bool withNote) : GenListForm(std::move(name)), withNote_(withNote) {
        formMaxWidth = 900;
    }

    Task<GenControls> genFormGetControls(GenRequest) override {
        const auto field = [](const char* name, const char* label, const char* value, double width) {
            GenControl::TextFieldArgs args;
            args.initialValue = GenValue(std::string(value));
            args.widthPercentage = width;
            return GenControl::textField(name, label, args);
        };
        GenControls controls{
            GenControl::text("Customer", {.fieldName = "title"}),
            GenControl::stick(),
            GenControl::startRow(),
            field("code", "Code", "C1024", 30),
            field("name", "Name", "Garage Dupont", 70),
            GenControl::startRow(),
            GenControl::row(),
            field("street", "Street", "Rue de la Station", 80),
            field("number", "Number", "12", 20),
            GenControl::row(),
            GenControl::endRow(),
            field("zip", "Zip", "4000", 30),
            field("city", "City", "Liège", 70),
            GenControl::endRow(),
            GenControl::stick(),
            GenControl::separator("Contact"),
            GenControl::stick(),
            GenControl::startRow(),
            field("phone", "Phone", "+32 4 123 45 67", 50),
            field("email", "E-mail", "info@garage-dupont.example", 50),
            GenControl::startRow(),
            GenControl::endRow(),
            field("vat", "VAT number", "BE0123456789", 100),
            GenControl::endRow(),
            GenControl::stick(),
        };
        if (withNote_) {
            // A note that wraps onto more lines the narrower its half of the row.
            GenControlPtr note = GenControl::text(
                "Deliveries before noon only; the workshop is closed on Mondays and on the last Friday of the month.",
                {.fieldName = "note"});
            note->widthPercentage = 50;
            controls.push_back(GenControl::row());
            controls.push_back(note);
            controls.push_back(field("reference", "Reference", "PO 4471", 50));
            controls.push_back(GenControl::row());
        }
        GenControlPtr check = GenControl::buttonFunction("Check VAT number", nothing);
        check->shortcut = ShortCut{"Enter"};
        controls.push_back(check);
        co_return controls;
    }

private:
    static Task<std::string> nothing(GenControls, PageRef) { co_return std::string(); }
    bool withNote_;
};

}  // namespace neska::test
