/*
 * Builds the controls of the settings pages, with options, counts and field sizes among them, and
 * saves or removes what those controls stand for. The field name links both ways: a mark in it
 * ('@', '!' or '€') tells how the value is kept, and the setting's key follows the mark. Builders
 * choose a control from the type of the stored value and turn failures into a text control. Saving
 * goes control by control, reads the mark and hands the value to the store of its kind. Saves and
 * removals answer with a text that is empty on success.
 */
#include "screens/ui_gen/field/field_setting.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string_view>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/services/count.h"
#include "logic/services/field_size.h"
#include "logic/services/settings/settings.h"
#include "logic/services/settings_service.h"
#include "logic/services/sync_service_export.h"
#include "logic/services/use.h"
#include "screens/ui_gen/field/field.h"

namespace neska {

namespace {

// The two places are filled by betweenText with the lower and the upper bound.
constexpr const char* kBetween = "290^Must be between {0} and {1}";

// The open folder's access record says "logistics": some settings belong to its back office.
bool isLogisticsFolder() {
    // A folder without an access record counts as not being logistics.
    const auto& access = SessionService::apiParam().cloudDbAccess;
    return access && access->dbType == "logistics";
}

// The reason takes the place of the field, so one bad setting does not keep the rest of the page
// from being shown.
GenControlPtr failureText(std::string text) { return Field::textControl(std::move(text)); }

Field::Items itemsOf(const Maps::CodeLabels& labels) {
    Field::Items items;
    for (const auto& [code, label] : labels) items.emplace(code, label);
    return items;
}

// A number setting edited as a whole number: a stored decimal gives its integer part.
std::int64_t wholeOf(const DynValue& value) {
    if (value.isInt()) return value.asInt();
    // Converting a double outside the range of the integer type is undefined in C++, so
    // infinities, NaN and anything from 9.0e18 up are refused and give 0. Within the range the
    // fraction is cut towards zero: 12.9 gives 12 and -12.9 gives -12.
    if (value.isDouble() && std::isfinite(value.asDouble()) && std::fabs(value.asDouble()) < 9.0e18)
        return static_cast<std::int64_t>(std::trunc(value.asDouble()));
    return 0;
}

double decimalOf(const DynValue& value) {
    if (value.isDouble()) return value.asDouble();
    if (value.isInt()) return static_cast<double>(value.asInt());
    return 0;
}

std::string betweenText(std::int64_t min, std::int64_t max) {
    return TS::lArgs(kBetween, {DynValue(min), DynValue(max)});
}

// The whole number of the control of that fieldName in the page's list; none when the page no
// longer holds it (nothing to check then).
std::optional<std::int64_t> typedWhole(const GenControls& controls, const std::string& fieldName) {
    const GenControlPtr control = Field::getControl(controls, fieldName);
    if (!control) return std::nullopt;
    return Field::integerGetControl(*control, fieldName);
}

// A validator between two fixed bounds, both included.
GenValidate betweenValidator(std::string fieldName, std::int64_t min, std::int64_t max) {
    // The name and bounds are copied into the function, which runs long after this call has
    // returned. With bounds 1 and 10, a typed 10 passes and 0 gets the text.
    return [fieldName = std::move(fieldName), min, max](GenControls controls, PageRef) {
        const std::optional<std::int64_t> value = typedWhole(controls, fieldName);
        return ready(std::string(value && (*value < min || *value > max) ? betweenText(min, max) : ""));
    };
}

// The decimals of a field size: at most the typed length minus 2, and at most maxDec. Without
// its length control in the page's list, the stored length stands for it.
GenValidate decimalsValidator(std::string key, std::int64_t minDec, std::int64_t maxDec) {
    return [key = std::move(key), minDec, maxDec](GenControls controls, PageRef) {
        std::string answer;
        try {
            const std::string decName = FieldSetting::fieldNameDec(key);
            const std::optional<std::int64_t> dec = typedWhole(controls, decName);
            if (dec) {
                // The length on the page comes first because it may have been changed but not
                // saved yet, and the decimals must fit what the user sees.
                const std::int64_t length =
                    typedWhole(controls, FieldSetting::fieldNameLen(key)).value_or(FieldSize::getLength(key));
                // With maxDec 4, a length of 8 gives min(6, 4) = 4 and a length of 5 gives min(3,
                // 4) = 3. The message names this computed bound, so it follows the length typed.
                const std::int64_t bound = std::min(length - 2, maxDec);
                if (*dec < minDec || *dec > bound) answer = betweenText(minDec, bound);
            }
        } catch (const std::exception& e) {
            // The failure becomes the validation message, so a value that could not be checked is
            // not accepted silently.
            answer = "fieldSizeNumControl(" + key + ") : " + e.what();
            LogService::error(answer);
        }
        return ready(std::move(answer));
    };
}

// The length control of a field size, with its bounds as validator.
GenControlPtr lengthControl(const std::string& key, const std::string& label, const SizeValue& size,
                            double widthPercentage) {
    // The control and its validator must get the same name, since the validator finds the control
    // in the page by it.
    const std::string fieldName = FieldSetting::fieldNameLen(key);
    // The number in brackets after the label is the default length, while the field itself starts
    // with the current one.
    GenControlPtr control =
        Field::integerControl(fieldName, label + " (" + std::to_string(size.defaultLength) + ")",
                              FieldSize::getLength(key), widthPercentage);
    control->isButtons = true;
    control->validate = betweenValidator(fieldName, size.minLength, size.maxLength);
    return control;
}

// Picks the control from the type of the value, with the setting's own traits deciding between
// variants. The order of the tests matters: numbers are split by isInteger, and a text is tried as
// a table code before it is taken as free text or as a choice among labels.
GenControlPtr settingControlOf(const std::string& key, const FieldSetting::SettingControlArgs& args) {
    const std::optional<Setting> setting = Settings::getSetting(key);
    if (!setting) return failureText("Setting " + key + " not found");
    const bool readOnly = setting->isReadOnly();
    const std::string label = setting->shownLabel();
    // At default, the control shows the default without reading the stored value.
    const DynValue value = args.atDefault ? setting->defaultValue : Settings::get(key);
    const std::string& prefix = args.prefixKey;
    const double width = args.widthPercentage;

    GenControlPtr control;
    // The setting decides whether the number is whole, not the form it was stored in. A whole
    // setting stored as 3.0 is edited as 3, and a decimal setting stored as an int still gets the
    // decimal control below.
    if ((value.isInt() || value.isDouble()) && setting->isInteger) {
        const std::string fieldName = prefix + FieldSetting::fieldNameInt(key);
        if (!setting->valueLabels)
            control = Field::integerControl(fieldName, label, wholeOf(value), width);
        else
            control = Field::dropdownNameControl(std::to_string(wholeOf(value)), fieldName,
                                                 itemsOf(*setting->valueLabels), label);
    } else if (value.isInt() || value.isDouble()) {
        control = Field::floatControl(prefix + FieldSetting::fieldNameFloat(key), label, decimalOf(value),
                                      Field::FloatArgs{.labelWidth = 0, .widthPercentage = width});
    } else if (value.isBool()) {
        control = Field::booleanControl(value.asBool(), prefix + FieldSetting::fieldNameString(key), label, width);
    } else if (value.isString() && !setting->tableName.empty()) {
        const std::string& table = setting->tableName;
        // The setting stores a code but the lookup works with ids, so the code is translated here
        // and saveOne translates it back. A failed search and a code without an id are reported
        // with different texts.
        Result<std::optional<std::int64_t>> id = FieldSetting::get_idFromCode(table, value.asString());
        if (!id.ok()) return failureText("settingControl(" + key + ") : " + id.error());
        if (!id.value())
            return failureText("settingControl(" + key + ") : id is null while there is the tableName '" + table +
                               "'");
        control = Field::lookupControl(prefix + FieldSetting::fieldNameString(key), *id.value(), label, table, width);
    } else if (value.isString() && !setting->valueLabels) {
        // The length is limited to 0 through 1048576 before it is narrowed to int, so a huge or
        // negative stored length cannot wrap into another number.
        control = Field::stringControl(prefix + FieldSetting::fieldNameString(key), label,
                                       static_cast<int>(std::clamp<std::int64_t>(setting->length, 0, 1 << 20)),
                                       value.asString(), width);
    } else if (value.isString()) {
        control = Field::dropdownNameControl(value.asString(), prefix + FieldSetting::fieldNameString(key),
                                             itemsOf(*setting->valueLabels), label);
    } else if (value.isDateTime() || value.isNull()) {
        // A null value is taken as a date not yet set and gives an empty date control; saveOne has
        // a matching case that stores null.
        control = Field::dateControl(value.isDateTime() ? std::optional<DateTime>(value.asDateTime()) : std::nullopt,
                                     prefix + FieldSetting::fieldNameString(key), label, width);
    } else {
        return failureText("settingControl(" + key + ") : value = " + StringTools::dynamicToString(value) +
                           " not implemented");
    }
    // Set once here for every kind of control; the failure texts above have already returned and
    // do not reach it.
    control->isReadOnly = readOnly;
    return control;
}

// A whole number that a field size can hold; none beyond the range of its store.
std::optional<int> sizeOf(std::int64_t value) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

std::string saveWhole(const std::string& key, const GenControl& control) {
    // The whole number may belong to a field size, a count or a plain setting, and the key decides
    // which store gets it. Sizes and counts have their own save functions, so they must be
    // recognised before the general save at the end.
    const std::int64_t value = Field::integerGetControl(control, control.fieldName);
    constexpr std::string_view kSize = "SIZE_";
    const bool isLen = StringTools::endsWith(key, "_LEN");
    // The last test keeps prefix and suffix from overlapping: "SIZE_LEN" passes the first two but
    // has only 8 characters, and the unsigned subtraction below would wrap around.
    if (StringTools::startsWith(key, kSize) && (isLen || StringTools::endsWith(key, "_DEC")) &&
        key.size() >= kSize.size() + 4) {
        // Cuts the 5 characters of the prefix and the 4 of the suffix: "SIZE_QTY_LEN" has 12
        // characters, so 3 are taken from position 5, which gives "QTY".
        const std::string sizeKey = key.substr(kSize.size(), key.size() - kSize.size() - 4);
        if (FieldSize::isInSize(sizeKey)) {
            const std::optional<int> size = sizeOf(value);
            if (!size) return "saveSetting(" + key + ") : value " + std::to_string(value) + " out of range";
            return isLen ? FieldSize::saveLengthSync(sizeKey, *size) : FieldSize::saveDecSync(sizeKey, *size);
        }
        // A key shaped like a size but unknown as one is still saved, as an ordinary setting, and
        // the warning tells that it took this way.
        LogService::warning("saveSetting(" + key + ") : sizeKey " + sizeKey + " not found");
        return SettingsService::saveSettingIsolateSync(key, DynValue(value));
    }
    constexpr std::string_view kCount = "COUNT_";
    if (StringTools::startsWith(key, kCount)) {
        const std::string countKey = key.substr(kCount.size());
        // A key with this prefix that is no known count falls through to the general save, without
        // a warning.
        if (Count::isInCount(countKey)) return Count::saveSync(countKey, value);
    }
    return SettingsService::saveSettingIsolateSync(key, DynValue(value));
}

std::string saveOne(const GenControl& control) {
    const std::string& fieldName = control.fieldName;
    const GenValue& value = control.value;

    // The value's type selects the case within this mark. A type that none of them takes does not
    // return here and goes on to the tests for the other marks.
    if (const auto at = fieldName.find('@'); at != std::string::npos) {
        const std::string key = fieldName.substr(at + 1);
        if (value.is<std::string>())
            return SettingsService::saveSettingIsolateSync(key, DynValue(StringTools::trim(value.get<std::string>())));
        if (value.is<DateTime>()) return SettingsService::saveSettingIsolateSync(key, DynValue(value.get<DateTime>()));
        if (value.isNull()) return SettingsService::saveSettingIsolateSync(key, DynValue());
        if (value.is<bool>()) {
            constexpr std::string_view kUse = "USE_";
            // A known option is saved through Use under its key without the prefix; an unknown one
            // is stored as a plain boolean setting under the whole key.
            if (StringTools::startsWith(key, kUse)) {
                const std::string useKey = key.substr(kUse.size());
                if (Use::isInUse(useKey)) return Use::saveSync(useKey, value.get<bool>());
            }
            return SettingsService::saveSettingIsolateSync(key, DynValue(value.get<bool>()));
        }
        // A lookup holds an id, but the setting keeps the code, the form that settingControl
        // expects when it builds the control again.
        if (value.is<std::int64_t>() && !control.childTableName.empty()) {
            Result<std::string> code = FieldSetting::getCodeFrom_idSync(control.childTableName, value.get<std::int64_t>());
            if (!code.ok()) return "saveSetting(" + key + ") : " + code.error();
            return SettingsService::saveSettingIsolateSync(key, DynValue(code.value()));
        }
    }
    if (const auto at = fieldName.find('!'); at != std::string::npos)
        return saveWhole(fieldName.substr(at + 1), control);
    // The euro sign takes several bytes in UTF-8, so it is searched as a string and its size is
    // skipped, where the other marks are one char and skip 1.
    const std::string euro = "€";
    if (const auto at = fieldName.find(euro); at != std::string::npos) {
        // The reader writes the normalised text back; the page's control keeps what was typed.
        GenControl reading = control;
        const double number = Field::floatGetFromControl(reading);
        return SettingsService::saveSettingIsolateSync(fieldName.substr(at + euro.size()), DynValue(number));
    }
    // A control whose name bears no mark is not a setting. The empty answer counts as success, so
    // such a control does not stop saveSettings.
    return "";
}

// What an operation's failure to reach its store becomes: a logged text.
std::string caughtText(const std::string& operation, const std::string& name, const std::exception& e) {
    std::string text = operation + "(" + name + ") : " + e.what();
    LogService::error(text);
    return text;
}

}  // namespace

// Turns an exception from the stores into a logged text control, so the page that asks gets a
// control in either case.
GenControlPtr FieldSetting::settingControl(const std::string& key, SettingControlArgs args) {
    try {
        return settingControlOf(key, args);
    } catch (const std::exception& e) {
        return failureText(caughtText("settingControl", key, e));
    }
}

GenControlPtr FieldSetting::useControl(const std::string& key, std::optional<std::string> label) {
    try {
        if (!Use::isInUse(key)) return failureText("UseKey '" + key + "' not found");
        const UseValue option = Use::getUseValue(key);
        // Both conditions are needed: the option must be reserved to the logistics back office and
        // the open folder must be of that kind.
        const bool readOnly = option.isLogisticsReadOnly && isLogisticsFolder();
        // The " (*)" mark of a read-only option is added only to the option's own name; a label
        // given by the caller is shown unchanged.
        std::string shown = label ? *label : Use::getName(key) + (readOnly ? " (*)" : "");
        GenControlPtr control = Field::booleanControl(Use::get(key), fieldNameUse(key), std::move(shown), 100);
        control->isReadOnly = readOnly;
        return control;
    } catch (const std::exception& e) {
        return failureText(caughtText("useControl", key, e));
    }
}

GenControlPtr FieldSetting::countControl(const std::string& key, const std::string& label) {
    try {
        if (!Count::isInCount(key)) return failureText("CountKey '" + key + "' not found");
        const CountValue count = Count::getCountValue(key);
        // In a logistics folder every count is locked, whatever its key: the label gets " (1)",
        // the field is read-only and its buttons go. Options differ, as each of them says whether
        // it is locked.
        const bool logistics = isLogisticsFolder();
        const std::string fieldName = fieldNameCount(key);
        GenControlPtr control =
            Field::integerControl(fieldName, logistics ? label + " (1)" : label, Count::get(key), 100);
        control->isReadOnly = logistics;
        control->isButtons = !logistics;
        control->validate = betweenValidator(fieldName, count.min, count.max);
        return control;
    } catch (const std::exception& e) {
        return failureText(caughtText("countControl", key, e));
    }
}

// Gives the length and the decimals of one numeric field side by side. The list starts and ends
// with the same row control, so both entries point to one object. On failure the list holds just
// the text control with the reason.
GenControls FieldSetting::fieldSizeNumControl(const std::string& key, const std::string& label,
                                              GenControlPtr rowControl) {
    try {
        const std::optional<SizeValue> size = FieldSize::get(key);
        if (!size) return {failureText("FieldSize " + key + " not found")};
        // A caller may supply its own row control; otherwise a new one is made.
        GenControlPtr row = rowControl ? std::move(rowControl) : Field::row();
        // The widths of 60 here and 39 for the decimals add up to 99, just under the full 100, so
        // the two fit on one line.
        GenControlPtr length = lengthControl(key, label, *size, 60);
        GenControlPtr decimals =
            Field::integerControl(fieldNameDec(key), TS::l("291^dec") + " (" + std::to_string(size->defaultDec) + ")",
                                  FieldSize::getDec(key), 39);
        decimals->isButtons = true;
        // This check depends on the length typed in the neighbouring control, which is why it is
        // not a plain check between fixed bounds.
        decimals->validate = decimalsValidator(key, size->minDec, size->maxDec);
        return {row, length, decimals, row};
    } catch (const std::exception& e) {
        return {failureText(caughtText("fieldSizeNumControl", key, e))};
    }
}

// The label comes first and the key second, the reverse of fieldSizeNumControl. Both are strings,
// so the compiler does not notice a swap, and the label would be searched as a key.
GenControlPtr FieldSetting::fieldSizeAlphaControl(const std::string& label, const std::string& key) {
    try {
        const std::optional<SizeValue> size = FieldSize::get(key);
        if (!size) return failureText("FieldSize " + key + " not found");
        return lengthControl(key, label, *size, 100);
    } catch (const std::exception& e) {
        return failureText(caughtText("fieldSizeAlphaControl", key, e));
    }
}

// Exceptions become a logged text here, so saveSettings has a single kind of failure to handle.
std::string FieldSetting::saveSettingSync(const GenControl& control) {
    try {
        return saveOne(control);
    } catch (const std::exception& e) {
        return caughtText("saveSetting", control.fieldName, e);
    }
}

// Saves in the order of the list and stops at the first failure, returning its text; the controls
// after it are not tried. The list is taken by value, so the coroutine holds its own pointers to
// the controls.
Task<std::string> FieldSetting::saveSettings(GenControls controls, bool launchExport) {
    for (const GenControlPtr& control : controls) {
        if (!control) continue;
        std::string error = saveSettingSync(*control);
        // What was saved before stays; the export waits for a form saved whole.
        if (!error.empty()) co_return error;
    }
    // Reached only when each control was saved. If the export then throws, its text is returned
    // although the settings themselves are already stored.
    if (launchExport) {
        try {
            SyncServiceExport::exportAll();
        } catch (const std::exception& e) {
            co_return caughtText("saveSettings", "exportAll", e);
        }
    }
    co_return std::string();
}

std::string FieldSetting::removeSetting(const GenControl& control) {
    const std::string& fieldName = control.fieldName;
    try {
        std::string key;
        bool found = false;
        constexpr std::string_view kMarks[] = {"€", "!", "@"};
        // The marks are tried in this order and the first one present is used, wherever it stands
        // in the name. The size of the mark is skipped, which also suits the euro sign with its
        // several bytes.
        for (const std::string_view mark : kMarks) {
            if (const auto at = fieldName.find(mark); at != std::string::npos) {
                key = fieldName.substr(at + mark.size());
                found = true;
                break;
            }
        }
        // A separate flag is needed because an empty key can also come from a name that ends with
        // its mark.
        if (!found) return "removeSetting(" + fieldName + ") : separator not found";
        // An option is stored under its full key, as its save wrote it ("CRM_USE_OPPORTUNITY"
        // keeps its own name).
        constexpr std::string_view kUse = "USE_";
        // Only known options are renamed; a key that merely starts with the prefix is removed as
        // it stands.
        if (StringTools::startsWith(key, kUse) && Use::isInUse(key.substr(kUse.size())))
            key = Use::fullKey(key.substr(kUse.size()));
        std::string answer = Settings::remove(key);
        // The options, counts and sizes keep what they read: the next read must find the default.
        if (answer.empty()) {
            // The caches are dropped only after a removal that succeeded, and only those the key
            // belongs to.
            if (StringTools::startsWith(key, "COUNT_")) Count::clearCache();
            if (StringTools::startsWith(key, "SIZE_")) FieldSize::clearCache();
            // The key may have been replaced by its full form above and no longer start with the
            // prefix, so "_USE_" inside it is tested too.
            if (StringTools::startsWith(key, kUse) || StringTools::contains(key, "_USE_")) Use::clearCache();
        }
        return answer;
    } catch (const std::exception& e) {
        return caughtText("removeSetting", fieldName, e);
    }
}

}  // namespace neska
