/*
 * Presents the words of an invoice as fields of a table. The constructor makes one LanguageField
 * for each key of fieldKeys and attaches the finished map. Such a field stores nothing: its text
 * comes from toText, which takes the language from the record it is given and asks
 * LanguageTable::word at each read, so one field serves records in different languages.
 */
#include "model/dictionary/language_table.h"

#include <memory>
#include <string_view>
#include <utility>

#include "base/services/translation_service.h"
#include "model/om_api/language_context.h"

namespace neska {

// The lambda of toText captures the key by copy, because it outlives the constructor and its
// reference parameter.
LanguageField::LanguageField(const std::string& key) {
    name = key;
    type = std::string(1, 'C');  // assigning the literal trips a false -Wstringop-overflow in g++ 12
    count = [](const BaseConvert&) -> int64_t { return 0; };
    get = [](const BaseConvert&, std::optional<int64_t>) -> FieldValue { return std::string(); };
    set = [](BaseConvert&, std::optional<int64_t>, const FieldValue&) { return std::string(); };
    // The index and the format do not apply to a word.
    toText = [key](const BaseConvert& record, std::optional<int64_t>, std::string_view) -> std::string {
        // The pointer form of the cast gives null for another kind of record, which lets the error
        // name both the field and the record's class.
        const auto* context = dynamic_cast<const LanguageContext*>(&record);
        if (!context)
            throw DicTypeError(key + ": a record of " + record.schema().className + " is not a LanguageContext");
        return LanguageTable::word(context->language, key);
    };
}

const std::vector<std::string>& LanguageTable::fieldKeys() {
    static const std::vector<std::string> keys{
        "date",    "dueDate", "customer", "vatNumber", "vatNr", "reference", "item",
        "quantity", "qty",    "unitPrice", "up",       "amount", "vatIncl",  "vatExcl",
        "base",    "vatAmount", "total",  "toPay",     "number"};
    return keys;
}

std::string LanguageTable::word(const std::string& language, const std::string& key) {
    // An empty label is the signal to go on to the numbered texts, so a key known to both gives
    // the label.
    if (std::string label = TS::l3(language, key); !label.empty()) return label;
    static const std::pair<std::string_view, std::string_view> numbered[] = {
        {"receipt", "1007^Receipt"},
        {"servedBy", "1149^You was served by"},
        {"thankYou", "1150^Thank you for your visit"},
        {"invoice", "3460^INVOICE"},
        {"image", "3461^Image"},
        {"phone", "3462^Tel"},
        {"fax", "3463^Fax"},
        {"email", "3464^Email"},
        {"bank", "3465^Bank"},
    };
    for (const auto& [name, literal] : numbered)
        if (key == name) return TS::lIn(language, literal);
    return "";
}

LanguageTable::LanguageTable()
    : DicTable("Language", "language", "label", "labels", "Language labels", TableGroup::settings) {
    // The base constructor has already run, so name is set and can be given to the map.
    auto fields = std::make_shared<DicFieldMap>(name, LanguageContext::recordSchema());
    for (const std::string& key : fieldKeys()) fields->add(LanguageField(key));
    attachOwnFields(std::move(fields));
}

}  // namespace neska
