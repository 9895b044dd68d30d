#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct Doc;

// The form that carries a document that is no order over into a document of a following
// journal (an offer into an order, a delivery into an invoice): target journal, dates, reference
// and, for a delivery, the structured communication; "Create" makes the new document.
class UiGenDocTransform : public GenListForm {
public:
    UiGenDocTransform();

    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;

    // What one opening of the form holds for its Create button.
    struct Opening {
        std::int64_t docId = 0;
        // A Create is running: a second press is ignored.
        bool busy = false;
    };
    // The handler of "Create" over the form's controls.
    static Task<std::string> create(std::shared_ptr<Opening> opening, GenControls controls, PageRef context);

    // "journalId number", "# " and the local id for an unnumbered document.
    static std::string heading(const Doc& doc);
    // The document a source was carried over to, as "journalId number"; "" when it was not.
    static std::string carriedOverTo(const Doc& source);
    // Why the source as stored now cannot be transformed; "" when it can.
    static std::string sourceRefusal(const Doc& now);

    static constexpr const char* kCreate = "btnCreate";
};

}  // namespace neska
