#pragma once

#include <string>
#include <vector>

#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_list_form.h"

namespace neska {

// The raw settings of the open folder: the codes of the lookup table "PARAM", one card each. It
// edits nothing; its save only makes the next reading of every setting come from the database.
class UiGenParam : public GenListForm {
public:
    UiGenParam();

    // The list shows codes of a lookup table.
    std::vector<std::string> listTables() const override;
    Task<std::string> genListGetTitle(GenRequest r) override;
    // filter "deleted": the deleted codes; any other filter: the matching codes not deleted.
    Task<GenCards> genListGetCards(GenRequest r) override;
    Task<GenCardPtr> genListGetCard(GenRequest r) override;
    Task<std::string> genFormGetTitle(GenRequest r) override;
    Task<GenControls> genFormGetControls(GenRequest r) override;
    Task<std::int64_t> genFormSave(GenRequest r) override;
    Task<std::int64_t> genFormDelete(GenRequest r) override;

    // The card of one code: the key in bold, below it the value (masked for a secret key).
    static GenCardPtr cardOf(const LookupCode& code);
    // The value a card shows: "****" for a secret key that holds one.
    static std::string valueLine(const LookupCode& code);
};

}  // namespace neska
