#pragma once

#include <string>
#include <vector>

#include "model/dictionary/dic_field.h"
#include "model/dictionary/dic_table.h"

namespace neska {

// One invoice word: a field without a stored value whose text is the word of its key in the
// language of the LanguageContext it is read on (the customer's, not the user's).
struct LanguageField : DicField {
    explicit LanguageField(const std::string& key);
};

// The invoice words as a table, so that expressions reach them like fields ("L.dueDate").
// Every instance has its own field map; it has no database table and is not in Tables.
class LanguageTable : public DicTable {
public:
    LanguageTable();

    // The words that are fields, in field order. The word list itself holds a few more, which
    // only a direct lookup reaches.
    static const std::vector<std::string>& fieldKeys();

    // The word of that key in the language: an invoice label (TS::l3), else one of the numbered
    // texts that the built-in layouts print ("receipt", "servedBy", "thankYou", "invoice",
    // "image", "phone", "fax", "email", "bank") in that language whatever the user's; "" for any
    // other key.
    static std::string word(const std::string& language, const std::string& key);
};

}  // namespace neska
