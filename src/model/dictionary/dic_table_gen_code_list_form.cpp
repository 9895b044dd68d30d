/*
 * Builds the C++ source text of a list-and-form screen class from a table name and its fields.
 * Each part of the class is gathered line by line in its own GenCodeLines and returned as text
 * whose lines all end in a line break, so genCode can join the parts directly. GenCodeNames
 * derives the class, file and key names from the table name, which keeps the parts in agreement
 * without shared state. The order of the parts matters: the header opens the namespace and the
 * class, and genCode closes them after the delete part.
 */
#include "model/dictionary/dic_table_gen_code_list_form.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tools/string_tools.h"
#include "model/dictionary/dic_table.h"

namespace neska {

namespace {

// The highest list order a card shows.
constexpr int kGenLastCardOrder = 9;

// Lines of source text, indented by four blanks per level; an empty line carries no blanks.
class GenCodeLines {
public:
    // Takes one line at a time: after a line break inside the text, the rest would carry no
    // indentation. The level must not be negative, because the cast to an unsigned size would turn
    // it into a huge count of blanks.
    void add(int level, std::string_view text) {
        if (text.empty()) {
            lines_.emplace_back();
            return;
        }
        lines_.push_back(std::string(static_cast<std::size_t>(level) * 4, ' ') + std::string(text));
    }
    void blank() { lines_.emplace_back(); }
    // Lines already indented, each ended by a line break.
    void addText(std::string_view text) {
        // The lines are stored as they come, without a level, because _genFields has already
        // indented them. An empty piece after the final line break is dropped; otherwise text()
        // would write it as an extra empty line.
        std::vector<std::string> lines = StringTools::split(text, "\n");
        if (!lines.empty() && lines.back().empty()) lines.pop_back();
        for (std::string& line : lines) lines_.push_back(std::move(line));
    }
    std::string text() const {
        std::string out;
        for (const std::string& line : lines_) out += line + "\n";
        return out;
    }

private:
    std::vector<std::string> lines_;
};

// The names derived from the table name N.
struct GenCodeNames {
    std::string table;       // N
    std::string lower;       // n
    std::string stem;        // the file stem
    std::string screen;      // UiGen + N
    std::string dao;         // N + LDAO
    std::string dic;         // Dic + N
    std::string key;         // n + Id
    std::string keyLookup;   // the data access's read by key

    // Members are initialised in the order of their declaration, so lower must stay declared above
    // key, which reads it. For "ItemPrice" the names are itemPrice, item_price, UiGenItemPrice,
    // ItemPriceLDAO, DicItemPrice, itemPriceId and ItemPriceLDAO::getByItemPriceIdSync.
    explicit GenCodeNames(const std::string& tableName)
        : table(tableName),
          lower(DicTableGenCodeListForm::_lowerFirst(tableName)),
          stem(DicTableGenCodeListForm::_fileName(tableName)),
          screen("UiGen" + tableName),
          dao(tableName + "LDAO"),
          dic("Dic" + tableName),
          key(lower + "Id"),
          keyLookup(tableName + "LDAO::getBy" + tableName + "IdSync") {}
};

// A C++ string literal of a name (names come from the dictionary: no quote, no backslash).
std::string genQuoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The genBanner that opens every part after the header.
void genBanner(GenCodeLines& out, std::string_view part) {
    const std::string stars(35, '*');
    out.blank();
    out.add(1, "//" + stars);
    out.add(1, "// " + std::string(part));
    out.add(1, "//" + stars);
    out.blank();
}

// The fields the screen shows: a computed field has no stored value to show, set or save.
std::vector<const DicField*> genStoredFields(const std::vector<DicField>& fields) {
    // The pointers lead into the caller's vector, in its order, and hold only while that vector
    // lives and is not changed.
    std::vector<const DicField*> out;
    for (const DicField& f : fields)
        if (!f.isComputed()) out.push_back(&f);
    return out;
}

// Copies the fields themselves because _getFieldView and genFieldNamed search a vector of
// DicField. With the computed fields gone, one that carries order 1 cannot become the card title.
std::vector<DicField> genStoredCopy(const std::vector<DicField>& fields) {
    std::vector<DicField> out;
    for (const DicField* f : genStoredFields(fields)) out.push_back(*f);
    return out;
}

// Gives null when no field has the name. _genList uses the result unchecked, which holds because
// its names come from _getFieldView over the same vector.
const DicField* genFieldNamed(const std::vector<DicField>& fields, const std::string& name) {
    for (const DicField& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

// The expression of a field's value as text on the record variable: its dictionary's text
// accessor, the first element of a repeating field.
std::string genValueText(const GenCodeNames& names, const DicField& field, const std::string& dicVariable) {
    // For a plain field "label" of ItemPrice this gives dic.field("label")->toText(itemPrice,
    // std::nullopt, ""); for a list field the index is 0 instead. The generated code follows the
    // field pointer without a test, so the name must exist in the table's dictionary.
    return dicVariable + ".field(" + genQuoted(field.name) + ")->toText(" + names.lower + ", " +
           (field.isList() ? "0" : "std::nullopt") + ", \"\")";
}

// The lines that read the record of r.objectId into the variable n, or stop with `onMissing`
// (lines at level + 1) when it is missing; a read that fails stops with `onFailure`.
void genReadRecord(GenCodeLines& out, const GenCodeNames& n, int level, const std::vector<std::string>& onFailure,
                const std::vector<std::string>& onMissing) {
    // Two tests are written because the read has two ways to give no record: the Result may hold
    // an error, or it may succeed with an empty optional. Both sets of lines must leave the
    // generated function, since the code after them takes *found.value(). The variable found stays
    // in scope for that code.
    out.add(level, "Result<std::optional<" + n.table + ">> found = " + n.dao + "::get(r.objectId);");
    out.add(level, "if (!found.ok()) {");
    for (const std::string& line : onFailure) out.add(level + 1, line);
    out.add(level, "}");
    out.add(level, "if (!found.value()) {");
    for (const std::string& line : onMissing) out.add(level + 1, line);
    out.add(level, "}");
}

// The lines that give the variable n the record of r.objectId, or a new one for 0.
void genReadOrCreate(GenCodeLines& out, const GenCodeNames& n, const std::vector<std::string>& onFailure,
                  const std::vector<std::string>& onMissing) {
    // The record is declared before the branches so that the code after them can use it. The
    // results found and created live only inside their own branch, which is why the record is
    // moved out of each.
    out.add(2, n.table + " " + n.lower + ";");
    out.add(2, "if (r.objectId != 0) {");
    genReadRecord(out, n, 3, onFailure, onMissing);
    out.add(3, n.lower + " = std::move(*found.value());");
    out.add(2, "} else {");
    out.add(3, "Result<" + n.table + "> created = " + n.dao + "::create();");
    out.add(3, "if (!created.ok()) {");
    for (const std::string& line : onFailure) {
        // The failure lines are written for the read branch and name found, which does not exist
        // in the create branch. So "lastError = found.error();" becomes "lastError =
        // created.error();", and a line without that text stays as it is.
        std::string l = StringTools::replaceAll(line, "found.error()", "created.error()");
        out.add(4, l);
    }
    out.add(3, "}");
    out.add(3, n.lower + " = std::move(created.value());");
    out.add(2, "}");
}

}  // namespace

std::string DicTableGenCodeListForm::_lowerFirst(std::string_view name) {
    std::u16string units = StringTools::toUtf16(name);
    // The empty name must stop here: substr(1) on an empty string throws std::out_of_range.
    if (units.empty()) return "";
    const std::string first = StringTools::fromUtf16(units.substr(0, 1));
    return StringTools::toLower(first) + StringTools::fromUtf16(units.substr(1));
}

std::string DicTableGenCodeListForm::_fileName(std::string_view name) {
    std::u16string units = StringTools::toUtf16(name);
    std::string out;
    // The test looks at one character at a time, so a run of capitals is split up: "UserID" gives
    // "user_i_d", and "Vat2" gives "vat_2". The test on i keeps the leading capital from opening
    // the name with an underscore.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::string c = StringTools::fromUtf16(units.substr(i, 1));
        if (i > 0 && StringTools::toUpper(c) == c) out += "_";
        out += c;
    }
    return StringTools::toLower(out);
}

std::string DicTableGenCodeListForm::_upperFirstLetterOfWord(std::string_view label) {
    std::u16string units = StringTools::toUtf16(StringTools::trim(label));
    std::string out;
    // Only a blank separates words, and several in a row count as one. The other letters keep
    // their case, so "VAT rate" gives "VATRate".
    bool startOfWord = true;
    for (char16_t unit : units) {
        if (unit == u' ') {
            startOfWord = true;
            continue;
        }
        const std::string c = StringTools::fromUtf16(std::u16string(1, unit));
        out += startOfWord ? StringTools::toUpper(c) : c;
        startOfWord = false;
    }
    return out;
}

std::string DicTableGenCodeListForm::_getFieldView(const std::vector<DicField>& fields, int order) {
    for (const DicField& f : fields)
        if (f.order == order) return f.name;
    return "";
}

std::string DicTableGenCodeListForm::_genHeader(const std::string& tableName) {
    const GenCodeNames n(tableName);
    GenCodeLines out;
    out.add(0, "// " + n.screen + ": the list and form screen of the table " + n.table +
                   ", as the screen code generator");
    out.add(0, "// writes it. Split it into ui_gen_" + n.stem + ".h and ui_gen_" + n.stem +
                   ".cpp to make it a screen of the tree.");
    out.blank();
    out.add(0, "#pragma once");
    out.blank();
    for (const char* header : {"cstdint", "optional", "string", "utility", "variant", "vector"})
        out.add(0, std::string("#include <") + header + ">");
    out.blank();
    const std::vector<std::string> includes{
        "screens/simple_form_generator/gen_style.h",
        "store/dao_client/" + n.stem + "_ldao.h",
        "model/dictionary/tables/dic_" + n.stem + ".h",
        "model/om_api/" + n.stem + ".h",
        "logic/services/count.h",
        "base/services/translation_service.h",
        "base/services/log_service.h",
        "screens/simple_form_generator/gen_control.h",
        "screens/simple_form_generator/gen_card.h",
        "screens/ui_gen/field/field.h",
        "screens/ui_gen/field/field_dictionary.h",
        "screens/simple_form_generator/gen_list_form.h",
        "base/tools/dyn_value.h",
        "base/tools/result.h",
    };
    for (const std::string& include : includes) out.add(0, "#include " + genQuoted(include));
    out.blank();
    out.add(0, "namespace neska {");
    out.blank();
    out.add(0, "class " + n.screen + " : public GenListForm {");
    out.add(0, "public:");
    // The base constructor runs before the generated object's own members exist; genTableName can
    // be passed to it because it is a static constant.
    out.add(1, n.screen + "() : GenListForm(genTableName) {}");
    out.blank();
    out.add(1, "static constexpr const char* genTableName = " + genQuoted(n.table) + ";");
    // Both translation keys come from the table name, not from the dictionary's singularKey and
    // pluralKey: ItemPrice asks for "itemPrice" and "itemPrices".
    out.add(1, "static std::string genNameSingular() { return TS::l(" + genQuoted(n.lower) + "); }");
    out.add(1, "static std::string genNamePlural() { return TS::l(" + genQuoted(n.lower + "s") + "); }");
    out.add(1, "// lastError (of GenListForm): the error of the last form, save or delete; empty at start.");
    out.blank();
    out.add(1, "std::string recordClassName() const override { return genTableName; }");
    return out.text();
}

std::string DicTableGenCodeListForm::_genList(const std::string& tableName, const std::vector<DicField>& allFields) {
    const GenCodeNames n(tableName);
    const std::vector<DicField> fields = genStoredCopy(allFields);
    GenCodeLines out;
    genBanner(out, "GenList");
    out.add(1, "Task<std::string> genListGetTitle(GenRequest) override { co_return genNamePlural(); }");
    out.blank();

    // The card columns: the title (order 1) in bold, then orders 2, 3 ... up to the first missing.
    std::vector<const DicField*> columns;
    const std::string titleName = _getFieldView(fields, 1);
    if (!titleName.empty()) columns.push_back(genFieldNamed(fields, titleName));
    // The first gap ends the card: with orders 1, 2 and 4 the columns are 1 and 2, and the field
    // of order 4 is not shown. A missing order 1 does not end it, since the search here starts at
    // 2 in any case.
    for (int order = 2; order <= kGenLastCardOrder; ++order) {
        const std::string name = _getFieldView(fields, order);
        if (name.empty()) break;
        columns.push_back(genFieldNamed(fields, name));
    }

    out.add(1, "Task<GenCards> genListGetCards(GenRequest r) override {");
    out.add(2, "std::string filter = r.filter;");
    // In the generated code the filter "deleted" is a switch and not a text to look for, so it is
    // cleared once the flag is set and the data access receives an empty filter with isDeleted
    // true.
    out.add(2, "const bool isDeleted = filter == \"deleted\";");
    out.add(2, "if (isDeleted) filter.clear();");
    out.add(2, "Result<std::vector<" + n.table + ">> records =");
    out.add(3, n.dao + "::getList({.count = r.count, .filter = filter, .isDeleted = isDeleted, .offset = r.offset});");
    out.add(2, "if (!records.ok()) co_return getErrorCards(records.error());");
    // Written only when a column will read it, so that a table without ordered fields gets no
    // unused variable; it stands before the loop so that one dictionary serves all the cards.
    if (!columns.empty()) out.add(2, n.dic + " dic;");
    out.add(2, "GenCards cards;");
    out.add(2, "for (const " + n.table + "& " + n.lower + " : records.value()) {");
    out.add(3, "GenControls controls;");
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Without a title field the first column is the one of order 2, and it stays in normal
        // weight.
        const bool bold = i == 0 && !titleName.empty();
        const std::string value = genValueText(n, *columns[i], "dic");
        if (bold)
            out.add(3, "controls.push_back(GenControl::text(" + value + ", {.textStyle = TextStyle{.fontWeight = 700}}));");
        else
            out.add(3, "controls.push_back(GenControl::text(" + value + "));");
    }
    out.add(3, "cards.push_back(GenCard::make({GenCardColumn::variableWidth(std::move(controls), 100)}, " + n.lower +
                   ".id));");
    out.add(2, "}");
    out.add(2, "co_return cards;");
    out.add(1, "}");
    out.blank();

    // The drop-down text: the title field, else the field of order 2, else the record's text.
    std::string displayName = titleName.empty() ? _getFieldView(fields, 2) : titleName;
    out.add(1, "Task<std::string> genGetDropdownDisplay(GenRequest r) override {");
    // An id of 0 gives an empty text before anything is read.
    out.add(2, "if (r.objectId == 0) co_return \"\";");
    // The generated function returns plain text, so a failure is shown in place of the record's
    // text: the error itself, or for instance "ItemPrice 12 not found".
    genReadRecord(out, n, 2, {"co_return found.error();"},
               {"co_return " + genQuoted(n.table + " ") + " + std::to_string(r.objectId) + \" not found\";"});
    if (displayName.empty()) {
        out.add(2, "co_return found.value()->toString();");
    } else {
        const DicField* display = genFieldNamed(fields, displayName);
        out.add(2, "const " + n.table + "& " + n.lower + " = *found.value();");
        out.add(2, "co_return " + genValueText(n, *display, n.dic + "()") + ";");
    }
    out.add(1, "}");
    return out.text();
}

std::string DicTableGenCodeListForm::_genFields(const std::string& tableName, const std::vector<DicField>& fields) {
    const GenCodeNames n(tableName);
    GenCodeLines out;
    // Both start empty, so leading fields without a family or sub-family get no heading.
    std::string family;
    std::string subFamily;
    for (const DicField* f : genStoredFields(fields)) {
        // A heading is written at each change, not once per family: fields of families A, B, A
        // give three headings. Fields of one family should therefore stand together in the
        // dictionary.
        if (f->family != family) {
            family = f->family;
            if (!family.empty()) {
                out.blank();
                // The heading calls a function of the dictionary class named after the label: the
                // family "Point of sales" gives familyPointOfSales(). The generated text compiles
                // only if the dictionary class offers that function.
                out.add(2, "controls.push_back(FieldDictionary::family(" + n.dic + "::family" +
                               _upperFirstLetterOfWord(family) + "()));");
            }
            // Forgetting the sub-family lets one of the same name under the next family get its
            // own heading again.
            subFamily.clear();
        }
        if (f->subFamily != subFamily) {
            subFamily = f->subFamily;
            if (!subFamily.empty())
                out.add(2, "controls.push_back(FieldDictionary::subFamily(" + n.dic + "::subFamily" +
                               _upperFirstLetterOfWord(subFamily) + "()));");
        }
        // The list test comes first, so a key field that is also a list gets the loop and not the
        // read-only rule. The count is asked for when the generated screen runs, so a changed
        // count needs no new text. The generated loop has no braces and must be followed by a
        // single statement.
        if (f->isList()) {
            out.add(2, "for (std::int64_t i = 0; i < Count::get(" + genQuoted(f->repeatCountKey) + "); ++i)");
            out.add(3, "controls.push_back(fieldDic.control(" + genQuoted(f->name) + ", {.index = i}));");
        } else if (f->isKey) {
            // A key can be typed for a new record and is read-only for a stored one. The control
            // needs a variable so that the flag can be set on it, and the field's name in that
            // variable keeps several key fields from clashing.
            const std::string variable = f->name + "Control";
            out.add(2, "GenControlPtr " + variable + " = fieldDic.control(" + genQuoted(f->name) + ");");
            out.add(2, variable + "->isReadOnly = r.objectId != 0;");
            out.add(2, "controls.push_back(" + variable + ");");
        } else {
            out.add(2, "controls.push_back(fieldDic.control(" + genQuoted(f->name) + "));");
        }
    }
    return out.text();
}

std::string DicTableGenCodeListForm::_genForm(const std::string& tableName, const std::vector<DicField>& fields) {
    const GenCodeNames n(tableName);
    GenCodeLines out;
    genBanner(out, "GenForm");
    out.add(1, "Task<std::string> genFormGetTitle(GenRequest r) override {");
    out.add(2, "co_return r.objectId == 0 ? TS::l(\"43^add\") : TS::l(\"44^modify\") + \" \" + genNameSingular();");
    out.add(1, "}");
    out.blank();
    out.add(1, "Task<GenControls> genFormGetControls(GenRequest r) override {");
    out.add(2, "lastError.clear();");
    genReadOrCreate(out, n, {"co_return getErrorControls(found.error());"},
                 {"lastError = \"ERROR genFormGetControls: the " + n.table +
                      " id \" + std::to_string(r.objectId) + \" does not exist\";",
                  "LogService::error(lastError);", "co_return GenControls{GenControl::text(lastError)};"});
    out.add(2, n.dic + " dic;");
    // The generated field dictionary receives a pointer to the record, so the record must be
    // declared before it and outlive it in the same function.
    out.add(2, "FieldDictionary fieldDic(dic, &" + n.lower + ");");
    out.add(2, "GenControls controls;");
    // The inserted lines use controls, fieldDic and r, so they must come after the generated
    // declarations above and before the return.
    out.addText(_genFields(tableName, fields));
    out.add(2, "co_return controls;");
    out.add(1, "}");
    return out.text();
}

std::string DicTableGenCodeListForm::_genFormSave(const std::string& tableName) {
    const GenCodeNames n(tableName);
    const std::string failed = "LogService::error(lastError);";
    GenCodeLines out;
    genBanner(out, "GenFormSave");
    out.add(1, "// Return the objectId of the record modified or added.");
    out.add(1, "// If there is an error (duplicate key), it returns 0.");
    out.add(1, "// You can get the error message calling genLastError().");
    out.add(1, "Task<std::int64_t> genFormSave(GenRequest r) override {");
    out.add(2, "lastError.clear();");
    genReadOrCreate(out, n, {"lastError = found.error();", failed, "co_return 0;"},
                 {"lastError = \"ERROR: " + n.table + " id \" + std::to_string(r.objectId) + \": not found\";", failed,
                  "co_return 0;"});
    out.add(2, n.dic + " dic;");
    out.add(2, "FieldDictionary fieldDic(dic, &" + n.lower + ");");
    // The key control is looked up by the name in n.key, such as itemPriceId. A control that is
    // absent, or whose value is not text, gives an empty newKey.
    out.add(2, "const std::optional<FieldValue> newValue = fieldDic.getValueControl(r.controls, " + genQuoted(n.key) + ");");
    out.add(2, "const std::string* newText = newValue ? std::get_if<std::string>(&*newValue) : nullptr;");
    out.add(2, "const std::string newKey = newText ? *newText : std::string();");
    // The duplicate search is made only for a new record; a stored one would find itself under its
    // own key.
    out.add(2, "if (r.objectId == 0) {");
    out.add(3, "Result<std::optional<" + n.table + ">> same = " + n.keyLookup + "(newKey);");
    out.add(3, "if (!same.ok()) {");
    out.add(4, "lastError = same.error();");
    out.add(4, failed);
    out.add(4, "co_return 0;");
    out.add(3, "}");
    out.add(3, "if (same.value()) {");
    out.add(4, "lastError = TS::lArgs(" + genQuoted("The " + n.table + " '{0}' already exist") + ", {DynValue(newKey)});");
    out.add(4, failed);
    out.add(4, "co_return 0;");
    out.add(3, "}");
    out.add(2, "}");
    // A new record carries the key its data access drew: only a stored record's key is checked.
    out.add(2, "if (r.objectId != 0 && !" + n.lower + "." + n.key + ".empty() && " + n.lower + "." + n.key +
                   " != newKey) {  // should not be possible but we never know ...");
    // A stored record whose key is empty passes the test above and can still be given one. A
    // stored key "A1" against a form value "B2" stops here.
    out.add(3, "lastError = \"ERROR: " + n.table + " \" + std::to_string(r.objectId) + \": the " + n.key +
                   " '\" + " + n.lower + "." + n.key + " + \"' is modified by '\" + newKey + \"'\";");
    out.add(3, failed);
    out.add(3, "co_return 0;");
    out.add(2, "}");
    // Storing the controls must follow the key checks: it writes the form's values into the
    // record, and the comparison above needs the key as it was read. An empty answer means success
    // here, as it does for the save below.
    out.add(2, "lastError = fieldDic.saveControlsToObj(r.controls);");
    out.add(2, "if (!lastError.empty()) {");
    out.add(3, failed);
    out.add(3, "co_return 0;");
    out.add(2, "}");
    out.add(2, "lastError = " + n.dao + "::save(" + n.lower + ");");
    out.add(2, "if (!lastError.empty()) {");
    out.add(3, failed);
    out.add(3, "co_return 0;");
    out.add(2, "}");
    // The record's own id is returned because r.objectId is 0 for a new record, and 0 tells the
    // caller that the save failed.
    out.add(2, "co_return " + n.lower + ".id;");
    out.add(1, "}");
    return out.text();
}

std::string DicTableGenCodeListForm::_genFormDelete(const std::string& tableName) {
    const GenCodeNames n(tableName);
    const std::string failed = "LogService::error(lastError);";
    GenCodeLines out;
    genBanner(out, "GenFormDelete");
    out.add(1, "Task<std::int64_t> genFormDelete(GenRequest r) override {");
    out.add(2, "lastError.clear();");
    out.add(2, "if (r.objectId == 0) {");
    out.add(3, "lastError = " + genQuoted("ERROR: " + n.screen + ".genFormDelete requires objectId != 0") + ";");
    out.add(3, failed);
    out.add(3, "co_return 0;");
    out.add(2, "}");
    genReadRecord(out, n, 2, {"lastError = found.error();", failed, "co_return 0;"},
               {"lastError = TS::lArgs(" + genQuoted(n.table + " id {0} not found") + ", {DynValue(r.objectId)});",
                "co_return 0;"});
    out.add(2, n.table + " " + n.lower + " = std::move(*found.value());");
    // The flag is inverted, not set, so a second call on the same record brings it back. The row
    // itself stays stored and is written through the ordinary save.
    out.add(2, n.lower + ".deleted = !" + n.lower + ".deleted;");
    out.add(2, "lastError = " + n.dao + "::save(" + n.lower + ");");
    out.add(2, "if (!lastError.empty()) {");
    out.add(3, failed);
    out.add(3, "co_return 0;");
    out.add(2, "}");
    out.add(2, "co_return r.objectId;");
    out.add(1, "}");
    return out.text();
}

std::string DicTableGenCodeListForm::genCode(const std::string& tableName, const std::vector<DicField>& fields) {
    return _genHeader(tableName) + _genList(tableName, fields) + _genForm(tableName, fields) +
           _genFormSave(tableName) + _genFormDelete(tableName) + "};\n\n}  // namespace neska\n";
}

std::string DicTableGenCodeListForm::genCode(const DicTable& table) {
    // The field map offers only iterators, so its fields are copied into the vector that the other
    // overload takes. Computed fields may be among them; the list and form parts leave them out.
    const std::vector<DicField> fields(table.fields().begin(), table.fields().end());
    return genCode(table.name, fields);
}

}  // namespace neska
