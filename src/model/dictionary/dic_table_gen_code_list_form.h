#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/dictionary/dic_field.h"

namespace neska {

class DicTable;

// A developer aid: the C++ source text of a list-and-form screen class (`UiGen` + table name)
// for a table dictionary, in the tree's conventions (a GenListForm over the table's local data
// access, record and dictionary files named by the file stem: ItemPrice gives item_price). It
// is a starting point to paste and split into a header and a source file; nothing in the
// program reads it. The caller puts the text on the clipboard.
//
// The text, part by part: the includes and the class opening with its names; "GenList" (title,
// cards of the fields of orders 1, 2, 3 ... up to the first missing order, the drop-down text);
// "GenForm" (title, the controls of every field in declaration order under their family and
// sub-family headings); "GenFormSave" (key checks, then the controls stored and the record
// saved); "GenFormDelete" (the deleted flag inverted); the closing brace. Every part after the
// first opens with an empty line and a banner of three comment lines.
//
// The generated save checks that the key of an existing record is unchanged; a new record is
// not checked so, since the data access draws a key for every record it creates.
class DicTableGenCodeListForm {
public:
    // The text for the table: its name and its fields in declaration order.
    static std::string genCode(const DicTable& table);
    // The same for a table name and fields (only name, order, family, subFamily,
    // repeatCountKey and isKey are read).
    static std::string genCode(const std::string& tableName, const std::vector<DicField>& fields);

    // The name of the first field, in declaration order, of that order; "" when none has it.
    static std::string _getFieldView(const std::vector<DicField>& fields, int order);

    // The parts of the text, in the order genCode joins them.
    static std::string _genHeader(const std::string& tableName);
    static std::string _genList(const std::string& tableName, const std::vector<DicField>& fields);
    static std::string _genForm(const std::string& tableName, const std::vector<DicField>& fields);
    // The lines of genFormGetControls that add the field controls and their headings.
    static std::string _genFields(const std::string& tableName, const std::vector<DicField>& fields);
    static std::string _genFormSave(const std::string& tableName);
    static std::string _genFormDelete(const std::string& tableName);

    // The first character lower-cased, the rest unchanged: "ItemPrice" gives "itemPrice".
    static std::string _lowerFirst(std::string_view name);
    // An underscore before every character after the first that equals its own upper-case form
    // (capitals, digits, signs), then all lower-cased: "ItemPrice" gives "item_price".
    static std::string _fileName(std::string_view name);
    // The label without its outer blanks, every blank dropped, the first character and each one
    // after a blank upper-cased: " Point of sales " gives "PointOfSales".
    static std::string _upperFirstLetterOfWord(std::string_view label);
};

}  // namespace neska
