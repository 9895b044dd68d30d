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
};

}  // namespace neska
