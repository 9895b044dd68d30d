/*
 * Gives the default, label and, for many keys, a longer explanation for the settings of one
 * device. The lookup compares the key with one literal after another and builds the Setting only
 * for the one that matches; an unknown key ends in std::nullopt. Two helpers layer the common
 * parts: described() adds the explanation, and synchronisation() builds on it for integer codes
 * that come with a list of choices.
 */
#include "logic/services/settings/settings_local.h"

#include "base/services/translation_service.h"

namespace neska {

namespace {

// Label and explanation are both translated here, so callers pass the raw literals and must not
// translate them first.
Setting described(DynValue value, const char* label, const char* explanation) {
    Setting s = Setting::of(std::move(value), TS::l(label));
    s.explanation = TS::l(explanation);
    return s;
}

// The value is an integer code and labels holds the texts of the codes to choose from. A default
// given here should be one of the codes in that list.
Setting synchronisation(int64_t value, const char* label, const char* explanation, Maps::CodeLabels labels) {
    Setting s = described(value, label, explanation);
    s.isInteger = true;
    s.valueLabels = std::move(labels);
    return s;
}

}  // namespace

// Keys have to match exactly, including case. Each call builds a new Setting, so a caller may
// change the result without affecting later lookups, and the texts are translated anew each time.
std::optional<Setting> SettingsLocal::getSetting(const std::string& key) const {
    if (key == "synchronize_export_automatic")
        return synchronisation(1, "2375^Automatic export to the cloud",
                               "2376^When we save data locally, this setting defines what is saved directly to the cloud.",
                               Maps::automaticExports());
    if (key == "synchronize_import_automatic")
        return synchronisation(9, "2377^Automatic import from the cloud",
                               "2378^At a specified frequency, the data updated in the cloud can be imported locally.",
                               Maps::automaticImports());
    if (key == "synchronize_frequency")
        return synchronisation(0, "357^Frequency of the automatic synchronization",
                               "2379^Define the time interval at which the app will check modified data in the cloud.",
                               Maps::frequencies());
    if (key == "no_cache_doc_updated")
        return described(false, "3078^Documents were added/modified/deleted or imported from the cloud",
                         "3079^Is set to true when documents were added/modified/deleted or imported from the cloud "
                         "(used by the dashboard).");
    if (key == "synchronize_transaction")
        return described(false, "2382^Post objects inside a transaction",
                         "2383^Set to true to post objects inside a transaction. This is useful when you want to post "
                         "multiple objects at once.");
    if (key == "synchronize_safe")
        return described(false, "2384^Add checks when posting new docs (slower)",
                         "2385^Set to true to check if the document/row/payments already exist before posting them.\n"
                         "It's not necessary except in case of problems.");
    if (key == "log_peppol") return Setting::of(true, "");
    if (key == "Log_peppol_header") return Setting::of(false, "");
    if (key == "admin_log_last_id_seen") return Setting::of(0, "");
    if (key == "email_is_html") return Setting::of(true, "");
    // The host of the receipt printer that the developer's test print goes to, on port 9100.
    if (key == "receipt_test_printer") return Setting::of("", "");
    if (key == "pos_hide_full_text_search")
        return described(false, "2386^Hide full text search in POS",
                         "2387^When activated, the full text search is hidden in the POS interface and will display on "
                         "request.\nThis is useful on mobile devices to avoid the keyboard appearing automatically when "
                         "the POS is opened.");
    // Goes through described() for the texts and then sets the length, which the helper leaves
    // alone. The default ":" is itself one character, in line with the length of 1.
    if (key == "text_replacement_trigger_char") {
        Setting s = described(":", "3131^Text Replacement Trigger Character",
                              "2910^By default, this character is ':' but you can define another one like & # \\ ! § / * etc.");
        s.length = 1;
        return s;
    }
    return std::nullopt;
}

}  // namespace neska
