#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/tools/result.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/task.h"

namespace neska {

// The controls of the folder's settings, options (Use), counts (Count) and field sizes
// (FieldSize), and the save of such controls back into their stores. A control's fieldName holds
// an optional prefix, one type character ("@" text, date, boolean or lookup code, "€" decimal,
// "!" whole number) and the key, so that a whole form saves from its control list alone.
//
// It also holds the two conversions between a record's code and its local id that lookups use.
class FieldSetting {
public:
    static std::string fieldNameString(const std::string& key) { return "@" + key; }
    static std::string fieldNameFloat(const std::string& key) { return "€" + key; }
    static std::string fieldNameInt(const std::string& key) { return "!" + key; }
    static std::string fieldNameUse(const std::string& key) { return "@USE_" + key; }
    static std::string fieldNameLen(const std::string& key) { return "!SIZE_" + key + "_LEN"; }
    static std::string fieldNameDec(const std::string& key) { return "!SIZE_" + key + "_DEC"; }
    static std::string fieldNameCount(const std::string& key) { return "!COUNT_" + key; }

    struct SettingControlArgs {
        std::string prefixKey;
        double widthPercentage = 100;
        bool atDefault = false;  // the setting's default instead of its stored value
    };
    // The control of a named setting, chosen by the type of its value; a text control telling
    // the failure for a key that no group knows.
    static GenControlPtr settingControl(const std::string& key, SettingControlArgs args);
    static GenControlPtr settingControl(const std::string& key) { return settingControl(key, SettingControlArgs{}); }
    // The switch of an option; read-only (and marked " (*)" without a label given) in a logistics folder.
    static GenControlPtr useControl(const std::string& key, std::optional<std::string> label = std::nullopt);
    // The whole-number field of a count, with its bounds as validator.
    static GenControlPtr countControl(const std::string& key, const std::string& label);
    // The row marker, the length, the decimals and the row marker again (rowControl: a new row
    // marker when none is given).
    static GenControls fieldSizeNumControl(const std::string& key, const std::string& label,
                                           GenControlPtr rowControl = nullptr);
    static GenControlPtr fieldSizeAlphaControl(const std::string& label, const std::string& key);

    // Stores one control by its fieldName; "" or the store's error. A control without a type
    // character is not saved.
    [[nodiscard]] static std::string saveSettingSync(const GenControl& control);
    // Every control in list order; stops at the first failure and answers it, starting no export.
    // Otherwise, with launchExport, an export run is started (nothing outside a cloud folder).
    static Task<std::string> saveSettings(GenControls controls, bool launchExport = true);
    // Removes the setting a control names; "" or the error.
    [[nodiscard]] static std::string removeSetting(const GenControl& control);

    // The local id of the record of that code: 0 for an empty code; null for an empty or
    // unhandled table name (logged); the error when the store cannot be read.
    static Result<std::optional<std::int64_t>> get_idFromCode(const std::string& tableName, const std::string& code);
    // The code of the record of that local id: "" for id 0, an unknown record, an unhandled
    // table, or a lookup code of another table than the one named (logged); the error when the
    // store cannot be read.
    static Result<std::string> getCodeFrom_idSync(const std::string& tableName, std::int64_t id);
    // The same: a read of the local database, short enough for the window thread.
    static Result<std::string> getCodeFrom_id(const std::string& tableName, std::int64_t id) {
        return getCodeFrom_idSync(tableName, id);
    }
};

}  // namespace neska
