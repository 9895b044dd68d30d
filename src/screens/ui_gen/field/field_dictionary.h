#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/custom_field.h"
#include "model/om_api/record_schema.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/field/field.h"

namespace neska {

struct BaseOM;
class DicTable;
struct DicField;

// The controls of a table's dictionary fields and custom fields, built from the dictionary alone
// (type letter, length, decimals, lookup, value map, repetition, label), read back as values of
// the record's kind, set from such values, and saved into the record.
//
// A dictionary control is named prefix + type character ("!" whole number, "€" decimal, "@" the
// rest) + field name + "[" + index for a repeating field; a custom-field control is named type
// character + "customs." + the custom field's name in lower case.
//
// One object serves one build or one save of a form: it keeps the table's custom fields and the
// code <-> id conversions of its lookups, read once, and numbers its error controls "error" + n.
// The record is not owned and may be null (a form without record yet); only saveControlsToObj
// changes it, and only when every control could be read and written.
//
// Nothing here throws: a value of the wrong kind is logged and read as the empty value, a field
// that cannot be built becomes a text control telling why.
class FieldDictionary {
public:
    FieldDictionary(const DicTable& dictionary, BaseOM* record);

    const DicTable& dictionary() const { return dic_; }
    BaseOM* record() const { return record_; }
    // The number of error controls made so far.
    int errorCount() const { return errorCounter_; }

    // --- Building ---

    struct ControlArgs {
        std::optional<std::int64_t> index;
        std::optional<std::string> label;
        // Code to label; takes the place of the field's own value map.
        std::optional<Field::Items> map;
        int maxLines = 3;
        std::string prefix;
        double widthPc = 100;
    };
    // The control of the field, or a text control telling why there is none.
    GenControlPtr control(const std::string& fieldName, const ControlArgs& args);
    GenControlPtr control(const std::string& fieldName) { return control(fieldName, ControlArgs{}); }

    struct ControlIfArgs {
        GenGetArgs getArgs;
        std::optional<std::int64_t> index;
        bool isNotEmpty = false;
        std::optional<std::string> label;
        std::optional<Field::Items> map;
        int maxLines = 3;
        std::string prefix;
        GenValidate validate;
        double widthPc = 100;
    };
    // Nothing when the field's option is off; else the one control of `control`, with validate,
    // getArgs and isNotEmpty set. A field without option key is always built; an option key
    // that the options do not know is logged and built.
    GenControls controlIf(const std::string& fieldName, ControlIfArgs args);
    GenControls controlIf(const std::string& fieldName) { return controlIf(fieldName, ControlIfArgs{}); }

    // The controls of `names`, one per configured language: the setting languageKey + (i + 1)
    // names language i; the first is always built, the others while their setting is not empty.
    GenControls controlsLanguage(int count, const std::string& languageKey);
    // Writes the text made proper (or the name of the language before it) into the first empty
    // `names` control; value only, not previousValue.
    static void setControlsLanguage(const GenControls& controls, int count, const std::string& languageKey,
                                    const std::string& text);
    // The header of a group of fields (a separator) and of a sub-group (bold text).
    static GenControlPtr family(std::string text, std::string fieldName = {});
    static GenControlPtr subFamily(std::string text, std::string fieldName = {});

    // --- Finding and reading ---

    // The first control named prefix + "!", "€" or "@" + name (+ "[" + index); none, logged.
    static GenControlPtr getControl(const GenControls& controls, const std::string& fieldName,
                                    std::optional<std::int64_t> index = std::nullopt, const std::string& prefix = {});
    // The field name within a control's fieldName: after the first "!", else "€", else "@",
    // cut before the first "[".
    static std::string getJustFieldNameOfControl(const std::string& fieldName);
    // The dictionary field the control names; none (with logWarning, logged).
    const DicField* getDicFieldOfControl(const GenControl& control, bool logWarning = true) const;
    // The control's value in the record's kind of the field: text (C, M), whole number (I),
    // decimal (F), date or nothing (D, T), boolean (L). A lookup gives the code of the chosen
    // record. A number whose text is still the one it was built or set with gives that number
    // exactly; a changed text is rounded to the field's decimals. A value that cannot be read
    // is logged and gives the empty value of the kind (absent for an unsupported letter).
    FieldValue getValueControlDicField(GenControl& control, const DicField& field);
    // getControl (no index), getDicFieldOfControl, getValueControlDicField; none when either is missing.
    std::optional<FieldValue> getValueControl(const GenControls& controls, const std::string& fieldName,
                                              const std::string& prefix = {});
    // Whether value differs from previousValue; previousValue then takes value. False for no control.
    static bool isValueChanged(const GenControls& controls, const std::string& fieldName);
    static void setControlVisible(const GenControls& controls, const std::string& fieldName, bool visible);

    // --- Setting ---

    // getControl, getDicFieldOfControl, setValueControlDicField; "" also when either is missing.
    std::string setValueControl(const GenControls& controls, const std::string& fieldName, const FieldValue& value,
                                std::optional<std::int64_t> index = std::nullopt, const std::string& prefix = {});
    // Sets the control's value (not its previousValue) from a value of the record's kind, as the
    // builder would show it; "" or why not (the control is then left as it was).
    std::string setValueControlDicField(GenControl& control, const DicField& field, const FieldValue& value);

    // --- Saving ---

    // Writes the controls' values into the record (with onlyVisible, the visible ones). Every
    // control is read first; a control that cannot be read or written refuses the whole save
    // and leaves the record exactly as it was. "" or the refusal.
    [[nodiscard]] std::string saveControlsToObj(const GenControls& controls, bool onlyVisible = true);

    // --- Custom fields ---

    // The custom fields of the dictionary's server table, read once and kept (a table of the
    // local database has none); a failed read is answered again at the next call.
    const Result<std::vector<CustomField>>& getCustomFields();
    // A separator "Custom fields" and the control of each custom field; nothing for a table
    // without custom fields.
    GenControls customControls();
    // The control of one custom field, or a text control telling why there is none.
    GenControlPtr customControl(const std::string& apiFieldName);
    // "customs." and the custom field's name in lower case.
    static std::string customFieldName(const CustomField& field);
    // The custom field a control belongs to; none for another control, or for a custom field
    // that no longer exists (logged).
    const CustomField* getCustomFieldOfControl(const GenControl& control);
    // The control's value as it is written into customs: text (C, M), whole number (N without
    // decimals), decimal rounded to the field's decimals (N, F), date or nothing (D, T), boolean
    // (L). A value that cannot be read is logged and gives the empty value of its kind.
    FieldValue getValueCustomControlCustomField(GenControl& control, const CustomField& field);

private:
    struct LookupCodes;

    GenControlPtr errorControl(const std::string& text);
    GenControlPtr buildControl(const DicField& field, const ControlArgs& args);
    GenControlPtr buildCustomControl(const CustomField& field);
    Result<FieldValue> readDicValue(GenControl& control, const DicField& field);
    Result<FieldValue> readCustomValue(GenControl& control, const CustomField& field);
    Result<std::string> readLookupCode(const GenControl& control, const std::string& table, const std::string& what);
    // The strict readers of a control's value behind the dictionary and custom readers: a value
    // of the wrong kind, or a number text that does not read, is an error (`what` names the call).
    static Result<std::string> readText(const GenControl& control, const std::string& what);
    static Result<std::int64_t> readInteger(const GenControl& control, const std::string& what);
    // With decimals > 0: a text still showing the number it was given gives that number; a
    // changed text is rounded to the decimals (an unchanged one too, with roundUnchanged).
    // Decimals 0: the whole number of the text, or the number given while its text shows it.
    static Result<double> readDecimal(GenControl& control, int decimals, bool roundUnchanged, const std::string& what);
    static Result<std::optional<DateTime>> readDate(const GenControl& control, const std::string& what);
    static Result<bool> readBoolean(const GenControl& control, const std::string& what);
    // D and T as a date or nothing, L as a boolean; any other letter is not supported.
    static Result<FieldValue> readDateOrBoolean(const GenControl& control, const std::string& type,
                                                const std::string& what);
    Result<const CustomField*> customFieldOfControl(const GenControl& control);
    // The conversions of FieldSetting, kept for the life of this object; a lookup table's codes
    // are read together, once.
    Result<std::optional<std::int64_t>> idFromCode(const std::string& table, const std::string& code);
    Result<std::string> codeFromId(const std::string& table, std::int64_t id);
    const LookupCodes* lookupCodes(const std::string& table);
    // The codes of the lookup ids that the controls to save hold, one read per lookup table.
    void readCodesOfControls(const GenControls& controls, bool onlyVisible);

    const DicTable& dic_;
    BaseOM* record_;
    int errorCounter_ = 0;
    std::optional<Result<std::vector<CustomField>>> customFields_;
    std::map<std::string, std::shared_ptr<const LookupCodes>> lookupTables_;
    std::map<std::pair<std::string, std::string>, std::optional<std::int64_t>> idsByCode_;
    std::map<std::pair<std::string, std::int64_t>, std::string> codesById_;
};

}  // namespace neska
