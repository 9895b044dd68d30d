/*
 * Checks the table whose fields are words to print: the text comes from the language of the
 * LanguageContext passed in, not from a stored value. The tests look a field up by name and read
 * it through toText, then check that get, set and count treat it as empty, and last that two
 * tables built under different session languages list the same fields. Only the last test touches
 * shared state, the session language, and it puts it back.
 */
#include "model/dictionary/language_table.h"

#include <gtest/gtest.h>

#include "base/services/session_service.h"
#include "model/om_api/language_context.h"
#include "model/om_api/user.h"

namespace neska {
namespace {

// An unknown key returns a marker text that names it, so a missing field shows up as a failed
// comparison instead of a null dereference.
std::string word(const LanguageTable& table, const std::string& key, const std::string& language) {
    const DicField* f = table.field(key);
    if (!f) return "<no field " + key + ">";
    return f->toText(LanguageContext(language), std::nullopt, "");
}

TEST(LanguageTableTest, WordsFollowTheLanguageOfTheRecord) {
    const LanguageTable table;
    struct Case {
        const char* key;
        const char* language;
        const char* expected;
    };
    // Accented words are spelled as UTF-8 bytes. The literal is split after \xA9 because the "c"
    // that follows is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"quantity", "N", "Hoovelheid"},
        {"quantity", "F", "Quantit\xC3\xA9"},
        {"quantity", "E", "Quantity"},
        {"quantity", "D", "Quantity"},  // any other code gives English
        {"quantity", "", "Quantity"},
        {"dueDate", "N", "Vervaldag"},
        {"dueDate", "F", "Date d'\xC3\xA9" "ch\xC3\xA9" "ance"},
        {"vatNr", "F", "N\xC2\xB0 TVA"},
        {"toPay", "N", "Te betalen"},
    };
    for (const Case& c : cases) EXPECT_EQ(word(table, c.key, c.language), c.expected) << c.key << "/" << c.language;

    // Neither the index nor the format changes a word.
    const DicField* qty = table.field("qty");
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(qty->toText(LanguageContext("F"), 5, "l=10 a=r"), "Qt.");
}

TEST(LanguageTableTest, FieldsHoldNoValue) {
    const LanguageTable table;
    const DicField* f = table.field("total");
    ASSERT_NE(f, nullptr);
    LanguageContext record("N");
    EXPECT_EQ(f->count(record), 0);
    EXPECT_EQ(f->get(record, std::nullopt), FieldValue(std::string()));
    // Setting reports success with an empty error text but stores nothing: the language checked
    // next is still "N".
    EXPECT_EQ(f->set(record, std::nullopt, FieldValue(std::string("x"))), "");
    EXPECT_EQ(record.language, "N");
    EXPECT_FALSE(f->resize);
    // A word is only read on a record that carries a language.
    EXPECT_THROW(f->toText(User(), std::nullopt, ""), DicTypeError);
}

TEST(LanguageTableTest, EachInstanceHasItsOwnMapOfTheWordFields) {
    // The session language outlives this test, so it is saved here and restored as soon as both
    // tables exist.
    const std::string saved = SessionService::language();
    SessionService::setLanguage("F");
    const LanguageTable first;
    SessionService::setLanguage("N");
    const LanguageTable second;
    SessionService::setLanguage(saved);

    EXPECT_NE(&first.fields(), &second.fields());
    // The order counts too, since the names are collected by walking the map and compared as a
    // whole list.
    const std::vector<std::string> expected{"date",  "dueDate", "customer", "vatNumber", "vatNr",
                                            "reference", "item", "quantity", "qty",     "unitPrice",
                                            "up",    "amount",  "vatIncl",  "vatExcl",  "base",
                                            "vatAmount", "total", "toPay",  "number"};
    for (const LanguageTable* table : {&first, &second}) {
        std::vector<std::string> names;
        for (const DicField& f : table->fields()) {
            names.push_back(f.name);
            // Holds for the table built under "F" and the one built under "N" alike: the fields
            // carry no label of their own in either language.
            EXPECT_TRUE(f.label.empty() && f.description.empty() && f.apiName.empty()) << f.name;
            EXPECT_EQ(f.type, "C");
            EXPECT_EQ(f.length, 0);
            EXPECT_EQ(f.order, 0);
            EXPECT_FALSE(f.map.has_value());
        }
        EXPECT_EQ(names, expected);
        // Words of the list that are not fields.
        EXPECT_EQ(table->field("vat"), nullptr);
        EXPECT_EQ(table->field("description"), nullptr);

        EXPECT_EQ(table->name, "Language");
        EXPECT_EQ(table->apiName, "language");
        EXPECT_EQ(table->displayName, "Language labels");
        EXPECT_EQ(table->tableGroup, TableGroup::settings);
        EXPECT_EQ(table->getSingular(), "label");
        EXPECT_EQ(table->getPlural(), "labels");
    }
}

}  // namespace
}  // namespace neska
