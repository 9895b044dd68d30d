// The custom-field side of FieldDictionary: user-defined fields kept as keys of the record's
// customs (a JSON object text), one control per field, read back and saved in their stored forms.

#include <exception>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "model/dictionary/dic_table.h"
#include "model/om_api/base_om.h"
#include "screens/ui_gen/field/field_dictionary.h"
#include "store/dao_client/custom_field_ldao.h"

namespace neska {

namespace {

// Builds form controls for the custom fields of one table and turns their contents back into typed
// values. Definitions come from getCustomFields, and both directions choose their case from the
// type letter and the number of decimals. Building puts a type character, this prefix and the
// lower-case key into the control's name, and reading strips them again to find the definition, so
// buildCustomControl and customFieldOfControl must change together. The internal readers hand
// failures back as results, while their public wrappers log them and give an empty value or null.
constexpr const char* kCustomsPrefix = "customs.";

// F counts as decimal even with 0 decimals, N only above 0: with 0 decimals, F gets "€" and N gets
// "!".
bool hasDecimals(const CustomField& f) { return f.apiFieldType == "F" || (f.apiFieldType == "N" && f.apiFieldDecimals > 0); }

std::string customTypeCharacter(const CustomField& f) {
    if (f.apiFieldType == "N" && f.apiFieldDecimals <= 0) return "!";
    if (hasDecimals(f)) return "€";
    return "@";
}

std::string customLabel(const CustomField& f) {
    // A field without label is shown under its own name.
    if (!f.labels.empty() && !f.labels.front().empty()) return f.labels.front();
    return f.apiFieldName;
}

bool isCodeLookup(const CustomField& f) { return !f.lookupTable.empty() && f.lookupTable != "Analytics"; }

}  // namespace

const Result<std::vector<CustomField>>& FieldDictionary::getCustomFields() {
    // A kept failure does not pass this test and is replaced by a new read. A successful list is
    // not replaced here, so pointers to its elements stay usable.
    if (customFields_ && customFields_->ok()) return *customFields_;
    // A table of the local database has none; an empty server name would ask for every table's.
    if (dic_.apiName.empty()) customFields_.emplace(std::vector<CustomField>{});
    else customFields_.emplace(CustomFieldLDAO::getList(dic_.apiName));
    if (!customFields_->ok())
        LogService::error("getCustomFields(" + dic_.apiName + ") : " + customFields_->error());
    return *customFields_;
}

// The result carries no type character, so it matches getJustFieldNameOfControl and not the
// control's full name: "Color" gives "customs.color", while its text control is named
// "@customs.color".
std::string FieldDictionary::customFieldName(const CustomField& field) {
    return kCustomsPrefix + StringTools::toLower(field.apiFieldName);
}

GenControls FieldDictionary::customControls() {
    const Result<std::vector<CustomField>>& fields = getCustomFields();
    // A failed read shows one error control in place of the whole section, without the separator.
    if (!fields.ok()) return {errorControl("ERROR: custom fields of " + dic_.apiName + " : " + fields.error())};
    if (fields.value().empty()) return {};
    GenControls out;
    out.reserve(fields.value().size() + 1);
    out.push_back(Field::separator({}, TS::l("3750^Custom fields")));
    // A field that cannot be built adds its own error text, and the remaining fields still appear.
    for (const CustomField& f : fields.value()) out.push_back(buildCustomControl(f));
    return out;
}

GenControlPtr FieldDictionary::customControl(const std::string& apiFieldName) {
    const Result<std::vector<CustomField>>& fields = getCustomFields();
    if (!fields.ok()) return errorControl("ERROR: custom field " + dic_.apiName + "." + apiFieldName + " : " + fields.error());
    // The name must match in exact case here, whereas customFieldOfControl compares in lower case.
    for (const CustomField& f : fields.value())
        if (f.apiFieldName == apiFieldName) return buildCustomControl(f);
    return errorControl("ERROR: custom field " + dic_.apiName + "." + apiFieldName + " not found");
}

GenControlPtr FieldDictionary::buildCustomControl(const CustomField& f) {
    // A non-empty count marks a repeating field, and the names built below have no place for an
    // index.
    if (!f.count.empty()) return errorControl("ERROR: field " + dic_.name + "." + f.apiFieldName + " needs an index");
    const std::string& type = f.apiFieldType;
    const std::string key = StringTools::toLower(f.apiFieldName);
    const std::string name = customTypeCharacter(f) + kCustomsPrefix + key;
    const std::string label = customLabel(f);
    const int decimals = static_cast<int>(f.apiFieldDecimals);
    // Reading the record can throw, and the class promises not to, so a failure stays confined to
    // this one field.
    try {
        if (type == "C") {
            const std::string text = record_ ? record_->getCustomFieldString(key) : std::string();
            if (f.lookupTable.empty()) return Field::stringControl(name, label, static_cast<int>(f.apiFieldLength), text);
            // The record stores a code but the lookup control works with an id. Without a record
            // the id stays 0 and no conversion is tried.
            std::int64_t id = 0;
            if (record_) {
                Result<std::optional<std::int64_t>> found = idFromCode(f.lookupTable, text);
                if (!found.ok()) return errorControl(found.error());
                // The conversion itself worked but the code has no id, so the text names the table
                // and the code.
                if (!found.value())
                    return Field::textControl("get_idFromCode(" + f.lookupTable + ", " + text + ") returned null");
                id = *found.value();
            }
            return Field::lookupControl(name, id, label, f.lookupTable);
        }
        if (type == "M") {
            GenControlPtr c = Field::stringControl(name, label, 0, record_ ? record_->getCustomFieldString(key) : "");
            c->isMultiline = true;
            c->maxLines = 3;
            // value_or gives a copy, so the changed style has to be assigned back; its other
            // settings are kept.
            TextStyle style = c->textStyle.value_or(TextStyle{});
            style.fontSize = 13;
            c->textStyle = style;
            return c;
        }
        // Must come before the next test, which accepts every N and would build a decimal control.
        if (type == "N" && decimals <= 0)
            return Field::integerControl(name, label, record_ ? record_->getCustomFieldInt(key) : 0);
        if (type == "N" || type == "F") {
            const double value = record_ ? NumericTools::toDouble(record_->getCustomFieldDouble(key), decimals) : 0.0;
            return Field::floatControl(name, label, value, {.decimals = decimals});
        }
        // Without a record the date starts at the current moment; with one, a missing date stays
        // empty.
        if (type == "D" || type == "T")
            return Field::dateControl(record_ ? record_->getCustomFieldDateTime(key)
                                              : std::optional<DateTime>(DateTime::now()),
                                      name, label);
        if (type == "L") return Field::booleanControl(record_ ? record_->getCustomFieldBool(key) : false, name, label);
    } catch (const std::exception& e) {
        // A customs text that does not decode, or a value of another kind under the key: the
        // field is not offered, so that a save cannot overwrite what is stored.
        LogService::error("customControl(" + f.apiFieldName + ") : " + e.what());
        return errorControl("ERROR: custom field " + dic_.apiName + "." + f.apiFieldName + " : " + e.what());
    }
    return errorControl("ERROR: field " + dic_.name + "." + f.apiFieldName + " type " + type + " not supported");
}

// Null means the control belongs to no known custom field; a failure means the definitions could
// not be read, so the question stays open.
Result<const CustomField*> FieldDictionary::customFieldOfControl(const GenControl& control) {
    const std::string just = getJustFieldNameOfControl(control.fieldName);
    if (!StringTools::startsWith(just, kCustomsPrefix)) return static_cast<const CustomField*>(nullptr);
    // "@customs.color" arrives here as "customs.color", and dropping the 8 characters of the
    // prefix leaves "color".
    const std::string name = just.substr(std::char_traits<char>::length(kCustomsPrefix));
    const Result<std::vector<CustomField>>& fields = getCustomFields();
    if (!fields.ok()) return failure("getCustomFieldOfControl('" + control.fieldName + "') : " + fields.error());
    // The pointer refers into the list kept by this object, so callers must not delete it or
    // outlive the object with it. If two names differ only in case, the first one wins.
    for (const CustomField& f : fields.value())
        if (StringTools::toLower(f.apiFieldName) == name) return &f;
    LogService::warning("getCustomFieldOfControl('" + control.fieldName + "') : customField '" + name + "' not found");
    return static_cast<const CustomField*>(nullptr);
}

// Merges a failed read with "not a custom field"; code that must tell them apart needs
// customFieldOfControl.
const CustomField* FieldDictionary::getCustomFieldOfControl(const GenControl& control) {
    Result<const CustomField*> f = customFieldOfControl(control);
    if (f.ok()) return f.value();
    LogService::error(f.error());
    return nullptr;
}

Result<FieldValue> FieldDictionary::readCustomValue(GenControl& control, const CustomField& f) {
    const std::string what = "getValueControlCustomField('" + control.fieldName + "', '" + f.apiFieldName + "')";
    const std::string& type = f.apiFieldType;
    if (type == "C" || type == "M") {
        // A custom text keeps its blanks.
        Result<std::string> text =
            type == "C" && isCodeLookup(f) ? readLookupCode(control, f.lookupTable, what) : readText(control, what);
        if (!text.ok()) return failure(text.error());
        return FieldValue(std::move(text).value());
    }
    if (type == "N" && f.apiFieldDecimals <= 0) {
        Result<std::int64_t> n = readInteger(control, what);
        if (!n.ok()) return failure(n.error());
        return FieldValue(n.value());
    }
    if (type == "N" || type == "F") {
        // With true, an untouched number is rounded too: 1.239 with 2 decimals comes back as 1.24.
        Result<double> d = readDecimal(control, static_cast<int>(f.apiFieldDecimals), true, what);
        if (!d.ok()) return failure(d.error());
        return FieldValue(d.value());
    }
    // Letters other than D, T and L fail there as unsupported.
    return readDateOrBoolean(control, type, what);
}

// A caller cannot tell the fallback from a field really left empty, since the error goes only to
// the log; readCustomValue keeps the two apart.
FieldValue FieldDictionary::getValueCustomControlCustomField(GenControl& control, const CustomField& field) {
    Result<FieldValue> v = readCustomValue(control, field);
    if (v.ok()) return std::move(v).value();
    LogService::error(v.error());
    // These tests must mirror readCustomValue so that the kind stays the same on failure: N with 0
    // decimals gives a whole 0, N with 2 decimals gives 0.0.
    const std::string& type = field.apiFieldType;
    if (type == "C" || type == "M") return std::string();
    if (type == "N" && field.apiFieldDecimals <= 0) return std::int64_t{0};
    if (type == "N" || type == "F") return 0.0;
    if (type == "L") return false;
    // Reached for D and T, and also for unsupported letters.
    return std::monostate{};
}

}  // namespace neska
