#pragma once

#include "model/dictionary/tables/dic_doc.h"
#include "model/om_api/doc.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/field/field_dictionary.h"

namespace neska {

// The field dictionary that builds and reads the header's journal control outside a
// point-of-sale session, over the document dictionary and a new document of its own, made at
// first use and kept (it keeps the code-to-id conversions it read).
struct UiGenDoc::SearchDictionary {
    SearchDictionary();
    SearchDictionary(const SearchDictionary&) = delete;
    SearchDictionary& operator=(const SearchDictionary&) = delete;

    DicDoc dic;
    Doc record;
    FieldDictionary fields;
};

}  // namespace neska
