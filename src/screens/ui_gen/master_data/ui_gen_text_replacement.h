#pragma once

#include <cstdint>
#include <string>

#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

struct LookupCode;

// The user's text shortcuts, with the trigger character above them. Registered at start-up, so
// it outlives the company folder: every operation asks whether one is open. Records are read by
// their local id, wherever their key sorts; the list is also the picker of the text fields,
// which open it to choose one.
class UiGenTextReplacement : public GenListForm {
public:
    static constexpr const char* kTableName = "TextReplacement";

    UiGenTextReplacement();

    std::string recordClassName() const override { return "LookupCode"; }

    Task<std::string> genListGetTitle(GenRequest r) override;
    Task<GenControls> genListFirstControls(GenRequest r) override;
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    // The card of one shortcut; isSelect: a choice closes the list with the shortcut's id. Its
    // edit opens the form over the context's page.
    static GenCardPtr _getGenCard(const LookupCode& code, const std::string& trigger, bool isSelect,
                                  PageRef context = {});
    // The trigger character the list shows: ":" when none can be read (logged).
    static std::string _triggerChar();
    // "" when the key may be stored for the record with that id, else the refusal.
    static std::string _keyError(const std::string& key, std::int64_t objectId);
};

}  // namespace neska
