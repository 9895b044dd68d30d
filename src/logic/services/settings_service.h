#pragma once

#include <string>

#include "base/tools/dyn_value.h"
#include "base/tools/result.h"

namespace neska {

// The settings store: named values kept as lookup codes of the folder's database.
//
// A setting is the lookup code of lookup table 1 whose code is the key: the key again in its
// first text value, the value as an xBase literal ("text" in double quotes, 5.0000000, .T.,
// CTOT("05/03/2024 14:07:09.042"), CTOD("  /  /    ") for none) in its second text value, or in
// its comment when the literal is longer than 40 characters. Read and written at once on the
// calling thread, through that thread's own connection.
class SettingsService {
public:
    // The stored value in the type of defaultValue; the default when nothing is stored, the
    // database cannot be read, or the stored value is of another type (logged).
    static DynValue getSettingIsolateSync(const std::string& key, const DynValue& defaultValue);
    // The same, but a database that cannot be read is the error, not the default (and nothing
    // is cached): for the callers that act on what is stored.
    static Result<DynValue> readSettingIsolateSync(const std::string& key, const DynValue& defaultValue);
    // An integer setting read the same way: a stored decimal gives its integer part, anything
    // else that is not an integer gives the default.
    static int64_t getIntSettingIsolateSync(const std::string& key, int64_t defaultValue);
    // Stores the value, writing nothing when it is already stored; "" or the error (logged),
    // in which case the cache keeps the stored value. A stored setting that cannot be looked up
    // is an error: nothing is written, so that no second copy of it is ever made.
    [[nodiscard]] static std::string saveSettingIsolateSync(const std::string& key, const DynValue& value);
    // Drops the key from this thread's cache.
    static void removeSettingFromCache(const std::string& key);
    // Marks the setting deleted, so that the next read gives the default; "" on success,
    // "Setting <key> not found" when none is stored, else the error of the look or the save.
    [[nodiscard]] static std::string removeSetting(const std::string& key);

    // Whether a read value may stand for a setting of the default's type: the same type, an
    // integer for a decimal and back, or a date-time where the default is none.
    static bool sameType(const DynValue& value, const DynValue& defaultValue);

    // The automatic export / import run unless their setting is 1; the period in seconds.
    static bool isExportEnabled();
    static bool isImportEnabled();
    static int64_t getSyncFrequency();

    // Whether a key's value may be kept in the thread's cache: keys that one worker writes and
    // another reads ("no_cache_", "synchronize_", "last_mod_date_", "last_ct_version_",
    // "is_initial_import_", "COUNT_", "SIZE_", "USE_", the Peppol import's receive date, and any
    // key holding "_USE_") are not.
    static bool _isCacheable(const std::string& key);

private:
    static std::string _convertToString(const DynValue& value);
    static DynValue _convertFromString(const std::string& literal, const DynValue& defaultValue);
};

}  // namespace neska
