#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/session_service.h"
#include "base/tools/string_tools.h"
#include "master_data_fixture.h"
#include "model/om_api/access_right.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/user.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "screens/ui_gen/master_data/ui_gen_lookup_code.h"
#include "screens/ui_gen/ui_gen.h"
#include "stand_ins/dbf_server/dbf_server.h"
#include "store/dao_client/access_right_ldao.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/services/right_service.h"
#include "support/dbf_fixture.h"
#include "support/recording_page_host.h"
#include "support/rest_codes.h"
#include "support/rest_server.h"

namespace neska {
namespace ui_gen_lookup_code_test {

using test::answerOf;
using test::must;
using Texts = std::vector<std::string>;

// What the lookup-code tests share: the tables by name, a code stored as given, the screen's
// operations with the page they run under.
struct LookupCodeKit {
    // The table's local id (made on first use).
    static std::int64_t tableId(const std::string& name) { return must(LookupTableLDAO::getByName(name)).id; }
    // Passing false keeps the lookup from creating the table, which the router tests rely on to
    // prove that a table is absent. The result is dereferenced at once, so the table has to exist
    // already; tableId is the call that makes it.
    static LookupTable table(const std::string& name) { return *must(LookupTableLDAO::getByNameSync(name, false)); }

    // The fields are filled by designated initialisers, which C++ accepts only in declaration
    // order. A new field therefore has to go where the existing calls still name their fields in
    // sequence. Each field left out keeps its default.
    struct Stored {
        std::string code;
        // Value 0 is the code itself, so {"Blue", "Bleu", "Blauw"} lands in values 1, 2 and 3, and
        // "Blauw" is what a form would call alpha#3. Numerics have no such shift: their first
        // entry is numeric#0.
        std::vector<std::string> alphas{};  // from index 1
        std::vector<double> numerics{};
        std::optional<std::string> comment{};
        bool deleted = false;
        // Goes into externalIntId, the link to a row on the server. Left at 0 for a code that has
        // no server row in the test.
        std::int64_t sqlid = 0;
    };
    // Writes through the DAO and not through the screen, so a test can store what the screen would
    // refuse or change: a deleted code, a guarded table's code, or a memo that contradicts the VAT
    // type.
    static LookupCode store(const std::string& table, const Stored& s) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = s.code;
        // The code is held twice, in its own field and as value 0. Both have to agree, because the
        // form edits the code as alpha#0 and the tests compare both after a save.
        c.valueAlphas.at(0) = s.code;
        for (size_t i = 0; i < s.alphas.size(); ++i) c.valueAlphas.at(i + 1) = s.alphas[i];
        for (size_t i = 0; i < s.numerics.size(); ++i) c.valueNumerics.at(i) = s.numerics[i];
        c.valueComment = s.comment;
        c.deleted = s.deleted;
        c.externalIntId = s.sqlid;
        // A code points at its table by lookupTableId, while the screen's requests name the table
        // by its local id. The two numbers can differ, so tableId must not be used here.
        c.lookupTableId = must(LookupTableLDAO::getByName(table)).lookupTableId;
        // A fatal ASSERT needs a function returning void, so a failed save is recorded here and
        // the test runs on. The callers depend on the id that the saved record carries when it is
        // returned.
        EXPECT_EQ(LookupCodeLDAO::justSaveSync(c), "");
        return c;
    }
    // Reads the record again by id, so the checks see what was stored and not the copy a test
    // still holds in memory.
    static LookupCode codeOf(std::int64_t id) { return *must(LookupCodeLDAO::get(id)); }
    // The texts of a card's columns, in order.
    static Texts shownTexts(const GenCardPtr& card) {
        // Only text controls count, column by column from the top, so an icon or other control on
        // the card does not shift the expected list.
        Texts out;
        for (const GenCardColumn& column : card->columns)
            for (const GenControlPtr& c : column.controls)
                if (c->controlType == GenControlType::text) out.push_back(c->label);
        return out;
    }

    // An id of 0 asks for the form of a new code. The returned controls are shared pointers, so a
    // test can hold the list as const and still change the values inside it.
    GenControls form(std::int64_t parent, std::int64_t id = 0) {
        GenRequest r;
        r.parentId = parent;
        r.objectId = id;
        return answerOf(screen->genFormGetControls(r));
    }
    // Answers the id of the saved code, or 0 when the screen refuses, with the reason in
    // screen->lastError. Without a page argument the request carries an empty page reference, so
    // the save runs with no page behind it.
    std::int64_t save(std::int64_t parent, std::int64_t id, const GenControls& controls, PageRef page = {}) {
        GenRequest r;
        r.parentId = parent;
        r.objectId = id;
        r.controls = controls;
        r.context = page;
        return answerOf(screen->genFormSave(r));
    }
    // Only the id and the page are sent. Nothing in the request says whether a delete or an
    // undelete is meant, which is what the undelete test turns on.
    std::int64_t remove(std::int64_t id, PageRef page = {}) {
        GenRequest r;
        r.objectId = id;
        r.context = page;
        return answerOf(screen->genFormDelete(r));
    }
    // The default count of 20 is the page size that the expected id lists of the search test are
    // cut to. Leaving args out asks for the plain list; the VAT list by type and region needs both
    // keys in it.
    GenCards cards(std::int64_t parent, const std::string& filter, int offset = 0, int count = 20,
                   std::optional<GenArgs> args = std::nullopt) {
        GenRequest r;
        r.parentId = parent;
        r.filter = filter;
        r.offset = offset;
        r.count = count;
        r.args = std::move(args);
        return answerOf(screen->genListGetCards(r));
    }
    GenCardPtr card(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        return answerOf(screen->genListGetCard(r));
    }

    // Googletest builds a new fixture object for each test, so lastError and whatever else the
    // screen remembers start afresh. It is a shared pointer because the router's registration
    // takes the same object, letting direct calls and routed calls meet one screen.
    std::shared_ptr<UiGenLookupCode> screen = std::make_shared<UiGenLookupCode>();
};

// MasterDataTest supplies the store and the control helpers, the kit supplies the screen calls.
// The rights tests derive from this class and so also start with the SHADES table.
class LookupCodeScreenTest : public master_data_fixture::MasterDataTest, public LookupCodeKit {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // A translated table of the user's own: two drop-down pictures (one of a single choice),
        // a plain number, a switch and a memo.
        LookupTable t = must(LookupTableLDAO::newSizedSync("SHADES"));
        t.names.at(0) = "Shades";
        t.isTranslation = true;
        t.titleAlphas.at(0) = "Code";
        t.lengthAlphas.at(0) = 10;
        // Values 1 to 3 are the descriptions in the three languages. All three get a title and a
        // length here; whether a form offers one also depends on the language settings below.
        for (size_t i = 1; i <= 3; ++i) {
            t.titleAlphas.at(i) = "Description";
            t.lengthAlphas.at(i) = 40;
        }
        t.titleNumerics.at(0) = "Level";
        t.pictureNumerics.at(0) = "@^ Low;High";
        t.titleNumerics.at(1) = "Factor";
        t.titleNumerics.at(2) = "Only";
        t.pictureNumerics.at(2) = "@^ Single";
        t.titleBooleans.at(0) = "Active";
        t.titleComment = "Notes";
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its SHADES table.
        ASSERT_EQ(LookupTableLDAO::createAndSave(t), "");
        setSetting("COMPANY_LANG1", DynValue(std::string("EN")));
        setSetting("COMPANY_LANG2", DynValue(std::string("FR")));
        // With the third language blank, alpha#3 gets no control although the table defines it.
        // One test names the language later and expects the control to appear.
        setSetting("COMPANY_LANG3", DynValue(std::string()), true);
    }
    static Texts valuesOf(const GenControls& controls, const Texts& names) {
        Texts out;
        for (const std::string& n : names) out.push_back(textOf(controls, n));
        return out;
    }
    // Keeps the names with a '#', such as alpha#0 or boolean#0, plus the memo and the layout
    // button, and drops the rest, such as btnSave. An expected list without btnGetLayout therefore
    // also proves that the button is absent.
    static Texts dataFieldsOf(const GenControls& controls) {
        Texts out;
        for (const std::string& n : fieldNamesOf(controls))
            if (n.find('#') != std::string::npos || n == "comment" || n == "btnGetLayout") out.push_back(n);
        return out;
    }
};

// The cases run in order on one store and build on each other: " xyz " is saved as XYZ with the
// description "Xyz", which is why the next case, "Xyz", is refused with that description in its
// message.
TEST_F(LookupCodeScreenTest, TheTypedCodeIsTrimmedAndUpperCasedBeforeTheDuplicateCheckAndTheWrite) {
    store("SHADES", {.code = "ABC", .alphas = {"Alphabet"}});
    struct Case {
        const char* table;
        const char* typed;
        std::string refusal;  // "" : saved as stored
        const char* stored;
    };
    const std::vector<Case> cases = {
        {"SHADES", " abc", "The code 'ABC' already exist for 'Alphabet'", ""},
        {"SHADES", "abc  ", "The code 'ABC' already exist for 'Alphabet'", ""},
        {"SHADES", " xyz ", "", "XYZ"},
        {"SHADES", "Xyz", "The code 'XYZ' already exist for 'Xyz'", ""},
        // A code of blanks is no code.
        {"SHADES", "   ", "The field 'Code' is required", ""},
        // The same code in another table is another code.
        {"UNIT", " abc", "", "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " '" + c.typed + "'");
        // tableId is asked anew for each case because the table changes between them. The parent
        // id is the local one, whereas the saved record is checked against lookupTableId.
        const std::int64_t parent = tableId(c.table);
        const GenControls controls = form(parent);
        set(controls, "alpha#0", GenValue(std::string(c.typed)));
        set(controls, "alpha#1", GenValue(std::string("Xyz")));
        const std::int64_t id = save(parent, 0, controls);
        EXPECT_EQ(screen->lastError, c.refusal);
        // A refused save has no record to read, so the case ends here after checking that the
        // answer was 0 along with the message.
        if (!c.refusal.empty()) {
            EXPECT_EQ(id, 0);
            continue;
        }
        // Fatal on purpose of the next line: codeOf dereferences its result, and there is no
        // record under id 0.
        ASSERT_NE(id, 0);
        const LookupCode saved = codeOf(id);
        EXPECT_EQ(saved.code, c.stored);
        EXPECT_EQ(saved.valueAlphas[0], c.stored);
        EXPECT_EQ(saved.lookupTableId, table(c.table).lookupTableId);
    }
}

TEST_F(LookupCodeScreenTest, TheListSearchesTheTableTextsWhetherFewOrManyHoldThem) {
    // Many codes hold "crate", a few "Blue"; other tables and deleted codes hold them too.
    std::vector<LookupCode> many;
    // 7919 and 1000 share no factor, so the 620 remainders are all different and no code repeats.
    // They also come out of order: i = 0, 1 and 2 give C100000, C100919 and C100838. A list that
    // kept the order of insertion would then not match the expected code order.
    for (int i = 0; i < 620; ++i) {
        LookupCode c = LookupCodeLDAO::create();
        c.lookupTableId = table("SHADES").lookupTableId;
        c.code = "C" + std::to_string(100000 + (i * 7919) % 1000);
        c.valueAlphas.at(0) = c.code;
        c.valueAlphas.at(1) = "Crate " + std::to_string(i);
        many.push_back(std::move(c));
    }
    ASSERT_EQ(LookupCodeLDAO::justSaveAllSync(many), "");
    // Read back without a search, for their ids.
    many = must(LookupCodeLDAO("SHADES").getList());
    ASSERT_EQ(many.size(), 620u);
    const LookupCode navy = store("SHADES", {.code = "NAVY", .alphas = {"Dark blue"}});
    // The first description is empty, "Bleu ciel" is value 2 and "BLUE sky" value 3. Finding this
    // code by "blue" proves that the search goes past the first description, and finding it by
    // "ciel" that it looks at the second.
    const LookupCode sky = store("SHADES", {.code = "SKY", .alphas = {"", "Bleu ciel", "BLUE sky"}});
    store("SHADES", {.code = "OLDBLUE", .alphas = {"Old blue"}, .deleted = true});
    store("UNIT", {.code = "BLUEBOX", .alphas = {"Blue box"}});
    store("UNIT", {.code = "CR", .alphas = {"Crate"}});
    // The codes holding a text, worked out here: in code order.
    std::sort(many.begin(), many.end(), [](const LookupCode& a, const LookupCode& b) { return a.code < b.code; });
    // Searches value 1 with exact case, which is enough because each crate was written as "Crate "
    // and a number. It walks the sorted vector, so its ids come in code order; sorting after this
    // call would give a wrong expectation.
    const auto holding = [&](const std::string& text) {
        std::vector<std::int64_t> ids;
        for (const LookupCode& c : many)
            if (c.valueAlphas[1].find(text) != std::string::npos) ids.push_back(c.id);
        return ids;
    };
    const std::vector<std::int64_t> crates = holding("Crate");
    const std::vector<std::int64_t> sixes = holding("rate 6");
    // "rate 6" occurs in Crate 6, in 60 to 69 and in 600 to 619, which makes 1 + 10 + 20 = 31.
    // Expected pages are therefore 20 codes from offset 0 and the remaining 11 from offset 20.
    ASSERT_EQ(sixes.size(), 31u);
    struct Case {
        std::string filter;
        int offset;
        std::vector<std::int64_t> ids;
    };
    // NAVY and SKY are the only live SHADES codes with "blue". OLDBLUE is deleted and BLUEBOX
    // belongs to UNIT, so either one in the answer would show a lost restriction. The "crate"
    // pages check the first 20 of 620 hits and the last 20, from offset 600.
    const std::vector<Case> cases = {
        {"blue", 0, {navy.id, sky.id}},
        {"bLu", 0, {navy.id, sky.id}},
        {"ciel", 0, {sky.id}},
        {"none of them", 0, {}},
        {"crate", 0, std::vector<std::int64_t>(crates.begin(), crates.begin() + 20)},
        {"crate", 600, std::vector<std::int64_t>(crates.begin() + 600, crates.end())},
        {"rate 6", 0, std::vector<std::int64_t>(sixes.begin(), sixes.begin() + 20)},
        {"rate 6", 20, std::vector<std::int64_t>(sixes.begin() + 20, sixes.end())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter + " from " + std::to_string(c.offset));
        EXPECT_EQ(idsOf(cards(tableId("SHADES"), c.filter, c.offset)), c.ids);
    }
}

// The description is filled from the typed text only where it is empty and the table is
// translated: " dark blue " gives the code DARK BLUE and the description "Dark blue", while
// "Crimson" stays beside RED. The ZIP case gets its code upper-cased and nothing more.
TEST_F(LookupCodeScreenTest, TheCodeValidationUpperCasesAndNamesATranslatedCode) {
    struct Case {
        const char* table;
        const char* typed;
        const char* description;  // before
        Texts after;              // code, description
    };
    // ZIP is not translated.
    const std::vector<Case> cases = {
        {"SHADES", " dark blue ", "", {"DARK BLUE", "Dark blue"}},
        {"SHADES", "red", "Crimson", {"RED", "Crimson"}},
        {"ZIP", " 1000b", "", {"1000B", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const GenControls controls = form(tableId(c.table));
        set(controls, "alpha#0", GenValue(std::string(c.typed)));
        set(controls, "alpha#1", GenValue(std::string(c.description)));
        // The answer is a command to redraw the controls, not an error text. The new values are
        // written into the same control objects, which is why they can be read from the list
        // passed in.
        EXPECT_EQ(validate(controls, "alpha#0"), "{CMD:UPDATE_CONTROLS}");
        EXPECT_EQ(valuesOf(controls, {"alpha#0", "alpha#1"}), c.after);
    }
    // A stored code keeps its code: the field is read-only.
    const LookupCode red = store("SHADES", {.code = "RED", .alphas = {"Red"}});
    const GenControls shown = form(tableId("SHADES"), red.id);
    EXPECT_TRUE(Field::getControl(shown, "alpha#0")->isReadOnly);
    EXPECT_FALSE(Field::getControl(shown, "alpha#1")->isReadOnly);
}

// A form carries only the values it has controls for. The save must therefore start from the
// stored record and overwrite just those, or an edit of the description would wipe KEEP5 and
// "Blauw".
TEST_F(LookupCodeScreenTest, AUsedValueWithoutAControlKeepsWhatIsStored) {
    // The VAT table with a title on value 5, which its form never shows.
    LookupTable vat = table("VAT");
    vat.titleAlphas.at(5) = "Reserved";
    vat.lengthAlphas.at(5) = 10;
    ASSERT_EQ(LookupTableLDAO::justSaveSync(vat), "");
    LookupCode vat21 = *must(LookupCodeLDAO("VAT").getByCode("21"));
    vat21.valueAlphas.at(5) = "KEEP5";
    ASSERT_EQ(LookupCodeLDAO::justSaveSync(vat21), "");
    // The third language is not named: its description is not on the form.
    const LookupCode blue = store("SHADES", {.code = "BLUE", .alphas = {"Blue", "Bleu", "Blauw"}});

    struct Case {
        const char* table;
        std::int64_t id;
        const char* hidden;
        size_t index;
        const char* kept;
    };
    for (const Case& c : std::vector<Case>{{"VAT", vat21.id, "alpha#5", 5, "KEEP5"}, {"SHADES", blue.id, "alpha#3", 3, "Blauw"}}) {
        SCOPED_TRACE(c.table);
        const GenControls controls = form(tableId(c.table), c.id);
        // Checks the premise first: if the form did offer the value, keeping it after the save
        // would prove nothing about values without a control.
        EXPECT_FALSE(Field::getControl(controls, c.hidden));
        set(controls, "alpha#1", GenValue(std::string("Changed")));
        ASSERT_EQ(save(tableId(c.table), c.id, controls), c.id) << screen->lastError;
        const LookupCode saved = codeOf(c.id);
        EXPECT_EQ(saved.valueAlphas[1], "Changed");
        EXPECT_EQ(saved.valueAlphas[c.index], c.kept);
    }
    // Once the folder names its third language, the form offers it.
    setSetting("COMPANY_LANG3", DynValue(std::string("NL")), true);
    // The same record is opened again after the setting changed, so the choice of controls follows
    // the settings at the time the form is asked for.
    EXPECT_TRUE(Field::getControl(form(tableId("SHADES"), blue.id), "alpha#3"));
}

// Follows one code through the whole round: definition to controls, stored numbers to shown texts,
// typed texts back to stored values, and last a value that cannot be converted.
TEST_F(LookupCodeScreenTest, TheFormIsMadeFromTheDefinition) {
    const LookupCode code = store("SHADES", {.code = "TEAL", .alphas = {"Teal", "Sarcelle"}, .numerics = {2, 12.5, 0}});
    const GenControls controls = form(tableId("SHADES"), code.id);
    EXPECT_EQ(dataFieldsOf(controls), (Texts{"alpha#0", "alpha#1", "alpha#2", "numeric#0", "numeric#1", "numeric#2",
                                             "boolean#0", "comment"}));
    const GenControlPtr level = Field::getControl(controls, "numeric#0");
    EXPECT_EQ(level->controlType, GenControlType::dropdown);
    // The choices of "@^ Low;High" are numbered from 1, with an empty entry for 0. The stored 2
    // therefore selects "High", and typing "1" below stores 1.0 for "Low".
    EXPECT_EQ(*level->dropdownItems, (Field::Items{{"0", ""}, {"1", "Low"}, {"2", "High"}}));
    EXPECT_EQ(textOf(controls, "numeric#0"), "2");
    // A single choice is no drop-down; a number shows 2 decimals, 0 an empty field.
    EXPECT_NE(Field::getControl(controls, "numeric#2")->controlType, GenControlType::dropdown);
    EXPECT_EQ(valuesOf(controls, {"numeric#1", "numeric#2"}), (Texts{"12.50", ""}));
    EXPECT_EQ(Field::getControl(controls, "comment")->maxLines, 10);
    EXPECT_EQ(Field::getControl(controls, "btnSave")->label, "Save");

    set(controls, "numeric#0", GenValue(std::string("1")));
    set(controls, "numeric#1", GenValue(std::string("3,25")));
    set(controls, "boolean#0", GenValue(true));
    set(controls, "comment", GenValue(std::string("  a note ")));
    // The comma in "3,25" is read as a decimal mark and gives 3.25, and the memo "  a note " loses
    // its outer blanks before it is stored.
    ASSERT_EQ(save(tableId("SHADES"), code.id, controls), code.id) << screen->lastError;
    const LookupCode saved = codeOf(code.id);
    EXPECT_EQ(saved.valueNumerics[0], 1.0);
    EXPECT_EQ(saved.valueNumerics[1], 3.25);
    EXPECT_TRUE(saved.valueBooleans[0]);
    EXPECT_EQ(saved.valueComment, "a note");

    // A value of the wrong kind stops the save with what it holds.
    set(controls, "boolean#0", GenValue(std::string("yes")));
    // The text "yes" in the switch makes the conversion fail. The failure does not reach the
    // caller as an exception: the save answers 0 and lastError names the control and the value it
    // held.
    EXPECT_EQ(save(tableId("SHADES"), code.id, controls), 0);
    EXPECT_EQ(screen->lastError, "ERROR UiGenLookupCode.genFormSave: booleanGet(boolean#0) : control.value yes is not a boolean");
}

// The memo of a VAT code holds its category. With no memo the form fills in the suggestion, as for
// 21. With a different memo it keeps the stored one and warns in red, as for 6 with Z. K7 has
// neither a memo nor a suggestion and stays empty.
TEST_F(LookupCodeScreenTest, AVatSaleCodeSuggestsItsPeppolCategory) {
    struct Case {
        const char* code;
        std::int64_t type;
        std::optional<std::string> memo;
        const char* offered;          // "<none>": no category control
        std::string explanation;      // "" none
        ArgbColor colour;
    };
    const std::vector<Case> cases = {
        {"21", 2, std::nullopt, "S",
         "The Didazedu code '21' suggests the PEPPOL VAT category code 'S'\nSave to accept this suggestion.", 0xFF388E3C},
        {"6", 3, "Z", "Z",
         "The Didazedu code '6' suggests the PEPPOL VAT category code 'S' instead of 'Z'\nYou should correct it and save.",
         0xFFFF0000},
        {"X", 2, "E", "E", "", 0},
        {"K7", 2, std::nullopt, "", "", 0},
        {"M21", 1, "S", "<none>", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Numeric 3 is the type and numeric 4 the region. Type 1 is a purchase code, 2 a sale code
        // and 3 counts as both, so 6 with type 3 still gets a category while M21 with type 1 gets
        // no control for it.
        const LookupCode code = store("VAT", {.code = c.code, .alphas = {"VAT"}, .numerics = {21, 21, 0, double(c.type), 1},
                                              .comment = c.memo});
        const GenControls controls = form(tableId("VAT"), code.id);
        EXPECT_EQ(textOf(controls, "comment"), c.offered);
        // Collects the explanation by its opening words, as it is a text control among others.
        // Both variables stay empty when the form has none, which is what the X, K7 and M21 cases
        // expect.
        std::string explanation;
        std::optional<ArgbColor> colour;
        for (const GenControlPtr& ctl : controls)
            if (ctl->controlType == GenControlType::text && StringTools::startsWith(ctl->label, "The Didazedu")) {
                explanation = ctl->label;
                colour = ctl->textStyle->color;
            }
        EXPECT_EQ(explanation, c.explanation);
        if (!c.explanation.empty()) EXPECT_EQ(colour, c.colour);
        // Nothing is stored until saved; a save stores what the form offers, and a purchase code
        // none.
        EXPECT_EQ(codeOf(code.id).valueComment.value_or(""), c.memo.value_or(""));
        // Saving the untouched form is the acceptance: code 21 had no memo and now stores "S". For
        // M21 the form has no category control, so its stored "S" is emptied.
        ASSERT_EQ(save(tableId("VAT"), code.id, controls), code.id) << screen->lastError;
        EXPECT_EQ(codeOf(code.id).valueComment.value_or(""), std::string(c.offered) == "<none>" ? "" : c.offered);
    }
}

// Type 3 matches a request for either type and region 4 a request for any region. Z34 has both and
// so appears in each unfiltered case. Q has region 0 and appears in none of them.
TEST_F(LookupCodeScreenTest, VatListsByTypeAndRegionCountBothTypesAndAllRegions) {
    // The fixture holds 21, 6 (sale, national), M21 (purchase, national), E (sale, EU), X (sale,
    // world).
    vat("B3", 3, 1);
    vat("A4", 2, 4);
    vat("Z34", 3, 4);
    vat("P2", 1, 2);
    vat("Q", 2, 0);
    // A deleted sale code of region 1. It matches the first case in all but its deletion, and it
    // is the one code the plain "deleted" list must find at the end.
    const LookupCode gone = store("VAT", {.code = "D", .alphas = {"VAT D"}, .numerics = {0, 0, 0, 2, 1}, .deleted = true});
    struct Case {
        std::int64_t type;
        std::int64_t region;
        std::string filter;
        Texts codes;
    };
    const std::vector<Case> cases = {
        {2, 1, "", {"21", "6", "A4", "B3", "Z34"}},
        {1, 2, "", {"P2", "Z34"}},
        {2, 3, "", {"A4", "X", "Z34"}},
        // The filter text is sought before the page is cut, and "deleted" is plain text here.
        {2, 1, "A4", {"A4"}},
        {2, 1, "deleted", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.region) + " '" + c.filter + "'");
        const GenArgs args{{"type", DynValue(c.type)}, {"region", DynValue(c.region)}};
        // Pages of two: every matching code once, in code order.
        Texts seen;
        // Five matches in pages of two come as 2, 2 and 1, and the later offsets must give empty
        // pages. A code repeated or skipped at a page edge would change the collected list.
        for (int offset = 0; offset < 12; offset += 2) {
            const GenCards page = cards(tableId("VAT"), c.filter, offset, 2, args);
            EXPECT_LE(page.size(), 2u);
            for (const GenCardPtr& card : page) seen.push_back(textsOf(card).at(0));
        }
        EXPECT_EQ(seen, c.codes);
    }
    // Without both keys the list is the plain one, where "deleted" lists the deleted codes.
    const GenCards deleted = cards(tableId("VAT"), "deleted", 0, 20, GenArgs{{"type", DynValue(std::int64_t{2})}});
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]->objectId, gone.id);
}

// A sale code, or one of both types, gets a third line with its category, green when present and
// red when missing. A purchase code gets no third line, so its case has no colour to check.
TEST_F(LookupCodeScreenTest, VatCardsShowTheirPeppolCategoryLine) {
    struct Case {
        const char* code;
        std::int64_t type;
        std::optional<std::string> memo;
        Texts texts;
        std::optional<ArgbColor> colour;
    };
    const std::vector<Case> cases = {
        {"S21", 2, "S", {"S21", "VAT", "Peppol VAT category: S"}, 0xFF388E3C},
        {"S6", 3, std::nullopt, {"S6", "VAT", "Peppol VAT category: missing"}, 0xFFFF0000},
        {"P21", 1, std::nullopt, {"P21", "VAT"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const LookupCode code = store("VAT", {.code = c.code, .alphas = {"VAT"}, .numerics = {0, 0, 0, double(c.type), 1},
                                              .comment = c.memo});
        const GenCardPtr shown = card(code.id);
        EXPECT_EQ(textsOf(shown), c.texts);
        // The category line is the third control of the first column, after the code and the
        // description. The colour is compared only where such a line is expected, because at(2)
        // would throw on a purchase card.
        if (c.colour) EXPECT_EQ(shown->columns.at(0).controls.at(2)->textStyle->color, *c.colour);
        EXPECT_EQ(shown->objectId, code.id);
    }
    // A code marked for export shows the mark in a column of its own.
    LookupCode marked = *must(LookupCodeLDAO("VAT").getByCode("21"));
    marked.isToSynchronize = true;
    ASSERT_EQ(LookupCodeLDAO::justSaveSync(marked), "");
    EXPECT_EQ(card(marked.id)->columns.size(), 2u);
    // Missing records and tables are error cards.
    EXPECT_EQ(textsOf(card(999999)), (Texts{"LookupCode.genListGetCard: lookupCode id 999999 not found"}));
    EXPECT_EQ(textsOf(cards(999999, "").at(0)),
              (Texts{"UiGenLookupCode.genListGetCards: LookupTable id 999999 not found"}));
}

// The DBF program as a test sees it: what the write run found in the DATA folder, on which
// thread, and an error it may answer.
class WriteBackServer : public DbfServer {
public:
    // The first argument is the folder in which the screen left its CSV, the second the path of
    // the file where an error is reported. The CSV is read before it is removed, and the error
    // file is written only when the test has set a message, so no file means success.
    void run(const std::string& first, const std::string& second, std::chrono::steady_clock::time_point) override {
        // The run happens on a background thread while the vectors belong to the test's object, so
        // the lock covers the whole run, including both push_backs.
        std::lock_guard<std::mutex> guard(lock);
        std::ifstream in(std::filesystem::path(first) / "incodes_TABCODE.csv", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        received.push_back(text.str());
        threads.push_back(std::this_thread::get_id());
        std::filesystem::remove(std::filesystem::path(first) / "incodes_TABCODE.csv");
        if (!fail.empty()) std::ofstream(second) << fail;
    }
    std::mutex lock;
    std::vector<std::string> received;
    std::vector<std::thread::id> threads;
    std::string fail;
};

// Goes through four situations on one store: no DBF package, a successful write, a write that
// fails, and saves that must not start a write at all.
TEST_F(LookupCodeScreenTest, AVatCodeIsWrittenBackToTheDbfPackageAfterItsSaveInTheBackground) {
    const LookupCode unit = store("UNIT", {.code = "KG", .alphas = {"Kilogram"}});
    const LookupCode code = *must(LookupCodeLDAO("VAT").getByCode("21"));
    const std::int64_t vatTable = table("VAT").lookupTableId;
    {
        // Without the package nothing is written.
        auto server = std::make_shared<WriteBackServer>();
        DbfServer::install(server);
        ASSERT_EQ(save(tableId("VAT"), code.id, form(tableId("VAT"), code.id)), code.id) << screen->lastError;
        EXPECT_TRUE(server->received.empty());
        DbfServer::install(nullptr);
    }
    test::DbfTestPackage pkg;
    SessionService::setDbfPackage("Zuzuridur");
    // The reset follows the change of package, and the assertion after it makes sure the package
    // is recognised. Without that, the later checks would fail for a reason unrelated to the
    // write-back.
    DbfTools::resetState();
    ASSERT_TRUE(DbfTools::isDbfPackage());
    auto server = std::make_shared<WriteBackServer>();
    DbfServer::install(server);

    test::RecordingPageHost page;
    GenControls controls = form(tableId("VAT"), code.id);
    set(controls, "comment", GenValue(std::string("S")));
    ASSERT_EQ(save(tableId("VAT"), code.id, controls, page.ref()), code.id) << screen->lastError;
    // The save has answered by now, and the single run is already recorded. The CSV names the
    // table by lookupTableId, not by the local id that the save request used.
    ASSERT_EQ(server->received.size(), 1u);
    EXPECT_EQ(server->received[0], "tableid,vala1,memo\n" + std::to_string(vatTable) + ",\"21\",\"S\"\n");
    EXPECT_EQ(page.backgroundJobs, 1);
    // Comparing thread ids shows that the write left the calling thread; the job count alone would
    // only show that the page was asked to run something.
    EXPECT_NE(server->threads[0], std::this_thread::get_id());

    // A failing write is logged; the save stands.
    server->fail = "the VAT file is locked";
    set(controls, "comment", GenValue(std::string("Z")));
    // The local save comes first and does not depend on the write. The answer is still the id,
    // lastError stays empty and the new memo Z is stored, so the log is the only place where the
    // failure shows.
    EXPECT_EQ(save(tableId("VAT"), code.id, controls, page.ref()), code.id);
    EXPECT_EQ(screen->lastError, "");
    EXPECT_EQ(codeOf(code.id).valueComment, "Z");
    EXPECT_NE(logText().find("the VAT file is locked"), std::string::npos);
    // Only VAT codes go back, and only saved ones.
    const size_t runs = server->received.size();
    ASSERT_EQ(save(tableId("UNIT"), unit.id, form(tableId("UNIT"), unit.id), page.ref()), unit.id);
    const GenControls refused = form(tableId("VAT"));
    set(refused, "alpha#0", GenValue(std::string("21")));
    EXPECT_EQ(save(tableId("VAT"), 0, refused, page.ref()), 0);
    EXPECT_EQ(server->received.size(), runs);

    // The server and the package are set through static calls and would still be in force for the
    // next test. The reset again comes after the package is changed.
    DbfServer::install(nullptr);
    SessionService::setDbfPackage("");
    DbfTools::resetState();
}

// Checks the layout text itself first, then the button that offers it: refused over existing text,
// filled into an empty memo, and answered with an error when the memo control is not in the list.
TEST_F(LookupCodeScreenTest, TheStandardReceiptLayoutFillsAnEmptyLayoutOnly) {
    const std::string expected =
        "h:             THE CLOTHING BOUTIQUE\n"
        "h:                 123 Star Road\n"
        "h:                   ZIP City\n"
        "h:               +32 2 123 45 67\n"
        "h:           https://shop.example.com/\n"
        "h:\n"
        "h:{{D.date#f=dd/MM/yyyy}} {{D.date#f=HH:mm}}\n"
        "h:-----------------------------------------------\n"
        "r:{{R.name}} {{R.colorId}} {{R.size}}\n"
        "r:{{R.qty#l=5}} x {{R.unitPrice#l=10}} {{R.discount%#l=5}}   {{R.amountVatIncluded#l=24}}\n"
        "f:-----------------------------------------------\n"
        "f:Total: {{D.amountToPay#l=39}}\n"
        "f:-----------------------------------------------\n"
        "f:{{D.payments}}\n"
        "f:\n"
        "f:You was served by {{D.agentName}}\n"
        "f:Thank you for your visit!\n"
        "f:\n"
        "f:\n";
    const std::string layout = UiGenLookupCode::standardReceiptLayout();
    EXPECT_EQ(layout, expected);
    // The closing line break is cut off before splitting, so it cannot add an empty twentieth
    // entry to the 19 lines.
    const std::vector<std::string> lines = StringTools::split(layout.substr(0, layout.size() - 1), "\n");
    ASSERT_EQ(lines.size(), 19u);
    // Skips the "h:" mark and the 11 blanks that centre the address. The check then accepts only a
    // host in the example domains, so the standard layout cannot print the address of a real shop.
    const std::string address = lines[4].substr(2 + 11);
    EXPECT_EQ(address.size(), 25u);
    EXPECT_TRUE(std::regex_match(address, std::regex(R"(https?://([a-z0-9-]+\.)*example\.(com|org|net)/?.*)"))) << address;

    const GenControls controls = form(tableId("INVOICE_LAYOUT"));
    const GenControlPtr button = Field::getControl(controls, UiGenLookupCode::kGetLayoutButton);
    ASSERT_TRUE(button && button->validate);
    EXPECT_EQ(button->label, "Get standard layout");
    set(controls, "comment", GenValue(std::string("h:MY SHOP\n")));
    const std::string label = Field::getControl(controls, "comment")->label;
    // The message uses the label that the form gives the memo, so it is built from the control and
    // not from a fixed word. The refused call must leave the text as it was.
    EXPECT_EQ(answerOf(button->validate(controls, PageRef())), "The " + label + " must be empty to get the standard layout");
    EXPECT_EQ(textOf(controls, "comment"), "h:MY SHOP\n");
    set(controls, "comment", GenValue(std::string()));
    EXPECT_EQ(answerOf(button->validate(controls, PageRef())), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(textOf(controls, "comment"), expected);
    // The button's function looks for the memo in the list it is given at the moment of the call.
    // A list with only the button in it shows that the search may fail and must be answered.
    GenControls noMemo = {button};
    EXPECT_EQ(answerOf(button->validate(noMemo, PageRef())), "Error: comment control not found");
    // Other tables have no such button.
    EXPECT_FALSE(Field::getControl(form(tableId("SHADES")), UiGenLookupCode::kGetLayoutButton));
}

// Follows the masked value through each way out: card, list, form, log and router. An empty masked
// field has to mean "unchanged", since the form cannot show the value that is there.
TEST_F(LookupCodeScreenTest, ASecretSettingNeverShowsAndAnEmptyFieldKeepsIt) {
    const LookupCode secret =
        store("PARAM", {.code = "SHOP_API_TOKEN", .alphas = {"tok-4711", "The shop's token"}, .comment = "long-secret"});
    const LookupCode plain = store("PARAM", {.code = "COMPANY_NAME", .alphas = {"Acme", "Name"}, .comment = "Long name"});
    const std::int64_t param = tableId("PARAM");

    const Texts secretCard = textsOf(card(secret.id));
    EXPECT_EQ(secretCard, (Texts{"SHOP_API_TOKEN", "****"}));
    EXPECT_EQ(textsOf(card(plain.id)), (Texts{"COMPANY_NAME", "Acme"}));
    EXPECT_EQ(textsOf(cards(param, "SHOP_API").at(0)), secretCard);

    GenControls controls = form(param, secret.id);
    // Both the value and the memo of such a setting are masked. The initial value has to be empty
    // as well, or the secret would still travel to the page inside the control.
    for (const char* name : {"alpha#1", "comment"}) {
        const GenControlPtr c = Field::getControl(controls, name);
        ASSERT_TRUE(c) << name;
        EXPECT_TRUE(c->obscureText) << name;
        EXPECT_EQ(textOf(controls, name), "") << name;
        EXPECT_TRUE(c->initialValue.is<std::string>() && c->initialValue.get<std::string>().empty()) << name;
    }
    EXPECT_EQ(textOf(controls, "alpha#2"), "The shop's token");
    EXPECT_FALSE(Field::getControl(form(param, plain.id), "alpha#1")->obscureText);

    // Left empty, the secret stays; typed, it is replaced.
    set(controls, "alpha#2", GenValue(std::string("Token")));
    // Only the description was changed, and the two masked fields go back empty. The save has to
    // tell these from ordinary fields, where an empty text would replace the stored one.
    ASSERT_EQ(save(param, secret.id, controls), secret.id) << screen->lastError;
    EXPECT_EQ(codeOf(secret.id).valueAlphas[1], "tok-4711");
    EXPECT_EQ(codeOf(secret.id).valueComment, "long-secret");
    EXPECT_EQ(codeOf(secret.id).valueAlphas[2], "Token");
    // The form is asked for again, so that the typed secret is the only change. After the save, no
    // log line may contain the start of the old or the new value.
    controls = form(param, secret.id);
    set(controls, "alpha#1", GenValue(std::string("tok-9000")));
    ASSERT_EQ(save(param, secret.id, controls), secret.id) << screen->lastError;
    EXPECT_EQ(codeOf(secret.id).valueAlphas[1], "tok-9000");
    EXPECT_EQ(logText().find("tok-"), std::string::npos);

    // The router sends the name "PARAM" to this screen, masks and all.
    GenListForm::registerForm(screen, true);
    GenRequest r;
    r.objectId = secret.id;
    EXPECT_EQ(textsOf(answerOf(UiGen::genListGetCard("PARAM", r))), secretCard);
    EXPECT_EQ(textOf(answerOf(UiGen::genFormGetControls("PARAM", r)), "alpha#1"), "");
    GenListForm::clearRegisteredAll();
}

// The second case repeats COMPANY_NAME, which is already stored, and is refused as a duplicate,
// yet the cache has to be empty afterwards. The SHADES case shows that a save in another table
// leaves the cache alone.
TEST_F(LookupCodeScreenTest, AParamSaveEmptiesTheSettingsCacheEvenWhenRefused) {
    store("PARAM", {.code = "COMPANY_NAME", .alphas = {"Acme"}});
    struct Case {
        const char* table;
        const char* typed;
        bool saved;
        bool cleared;
    };
    for (const Case& c : std::vector<Case>{{"PARAM", "COMPANY_CITY", true, true},
                                           {"PARAM", "COMPANY_NAME", false, true},
                                           {"SHADES", "ANY", true, false}}) {
        SCOPED_TRACE(std::string(c.table) + " " + c.typed);
        // Put back for each case, because the case before may have emptied the cache. Its presence
        // after the save is the sign that nothing was cleared.
        CacheService::putSetting("COMPANY_NAME", DynValue(std::string("stale")));
        const GenControls controls = form(tableId(c.table));
        set(controls, "alpha#0", GenValue(std::string(c.typed)));
        EXPECT_EQ(save(tableId(c.table), 0, controls) != 0, c.saved) << screen->lastError;
        EXPECT_EQ(!CacheService::getSetting("COMPANY_NAME").has_value(), c.cleared);
    }
}

// Both codes are deleted when remove is called on them for the last time, yet KG is refused and
// OLD comes back. What differs is the form shown before: KG's offered Delete, OLD's offered
// Undelete.
TEST_F(LookupCodeScreenTest, OnlyTheUndeleteButtonUndeletes) {
    const LookupCode kg = store("UNIT", {.code = "KG", .alphas = {"Kilogram"}});
    const LookupCode old = store("UNIT", {.code = "OLD", .alphas = {"Old"}, .deleted = true});
    const std::int64_t unit = tableId("UNIT");
    EXPECT_EQ(idsOf(cards(unit, "deleted")), (std::vector<std::int64_t>{old.id}));
    // Opening this form is a step of the test and not only a check, since the undelete further
    // down rests on it. KG's form is opened after it and must not cancel it.
    const GenControls undelete = form(unit, old.id);
    const GenControlPtr only = Field::getControl(undelete, "btnDelete");
    ASSERT_TRUE(only);
    EXPECT_EQ(only->label, "Undelete");
    EXPECT_FALSE(Field::getControl(undelete, "btnSave"));

    // The live code's Delete deletes it once; pressed again it stops.
    form(unit, kg.id);
    EXPECT_EQ(remove(kg.id), kg.id) << screen->lastError;
    EXPECT_TRUE(codeOf(kg.id).deleted);
    // The second press must not act as a switch. KG stays deleted, the answer is 0, and the
    // message names the id.
    EXPECT_EQ(remove(kg.id), 0);
    EXPECT_TRUE(codeOf(kg.id).deleted);
    EXPECT_EQ(screen->lastError, "The lookupCode id " + std::to_string(kg.id) + " is already deleted.");
    // The Undelete shown undeletes.
    EXPECT_EQ(remove(old.id), old.id) << screen->lastError;
    EXPECT_FALSE(codeOf(old.id).deleted);
    EXPECT_EQ(remove(0), 0);
    EXPECT_EQ(screen->lastError, "ERROR: UiGenLookupCode.genFormDelete requires objectId != 0");
    EXPECT_EQ(remove(999999), 0);
    EXPECT_EQ(screen->lastError, "ERROR: UiGenLookupCode.genFormDelete LookupCode id 999999 not found");
}

// ---- Rights ----

class LookupCodeRightsTest : public LookupCodeScreenTest {
protected:
    // The rows have to be stored before loadAccessRights reads them for the group. The user has no
    // name or other detail because only the id and the group matter here.
    void SetUp() override {
        LookupCodeScreenTest::SetUp();
        // A user whose group may not see the settings; plug-ins need a grant nobody gave.
        AccessRight row;
        row.sysUId = SessionService::sysUId();
        row.accessRightId = "M.PARAM";
        row.userGroupId = "G1";
        row.canView = false;
        std::vector<AccessRight> rows{row};
        ASSERT_EQ(AccessRightLDAO::justSaveAllSync(rows), "");
        User user;
        user.userId = "JD";
        SessionService::setUser(user);
        SessionService::setGroupList({"G1"});
        ASSERT_EQ(RightService::loadAccessRights({"G1"}), "");
    }
    // Rights, user and groups are session-wide and are cleared before the base fixture ends, so
    // that the next test does not run as this user.
    void TearDown() override {
        RightService::clearAccessRights();
        SessionService::setUser(std::nullopt);
        SessionService::setGroupList({});
        LookupCodeScreenTest::TearDown();
    }
};

// Each check compares a condition with c.refused, so it works in both directions: PARAM and PLUGIN
// must be stopped, and UNIT must get through every operation. Without the UNIT case, a screen that
// refused everything would pass.
TEST_F(LookupCodeRightsTest, GuardedTablesAreRefusedInEveryOperation) {
    struct Case {
        const char* table;
        bool refused;
    };
    for (const Case& c : std::vector<Case>{{"PARAM", true}, {"PLUGIN", true}, {"UNIT", false}}) {
        SCOPED_TRACE(c.table);
        const LookupCode code = store(c.table, {.code = "SOME_KEY", .alphas = {"hidden-value"}});
        const std::int64_t parent = tableId(c.table);
        const auto deniedCard = [](const GenCardPtr& card) { return textsOf(card) == Texts{"Access denied"}; };
        EXPECT_EQ(deniedCard(cards(parent, "").at(0)), c.refused);
        EXPECT_EQ(deniedCard(card(code.id)), c.refused);
        GenRequest title;
        title.parentId = parent;
        EXPECT_EQ(answerOf(screen->genListGetTitle(title)) == "Access denied", c.refused);
        EXPECT_EQ(answerOf(screen->genFormGetTitle(title)) == "Access denied", c.refused);
        // A refused form is a single control with the denial in its label, so there are no fields
        // to edit. That is why the controls for the save are built by hand below, as a caller that
        // skipped the form could do.
        const GenControls controls = form(parent, code.id);
        EXPECT_EQ(controls.size() == 1 && controls[0]->label.find("Access denied") != std::string::npos, c.refused);
        // Neither a changed value nor a delete gets through.
        GenControls edited = {GenControl::textField("alpha#0", "Code", {.initialValue = std::string("SOME_KEY")}),
                              GenControl::textField("alpha#1", "Value", {.initialValue = std::string("changed")})};
        EXPECT_EQ(save(parent, code.id, edited) == 0, c.refused) << screen->lastError;
        // Looks at the stored record and not only at the answers: a refusal that came after the
        // write would still return 0.
        EXPECT_EQ(codeOf(code.id).valueAlphas[1] == "hidden-value", c.refused);
        EXPECT_EQ(remove(code.id) == 0, c.refused) << screen->lastError;
        EXPECT_EQ(!codeOf(code.id).deleted, c.refused);
        if (c.refused) EXPECT_EQ(screen->lastError, "Access denied");
    }
    // A code of a guarded table is not shown under another table either.
    const std::optional<LookupCode> param = must(LookupCodeLDAO(GenListForms::param).getByCode("SOME_KEY"));
    ASSERT_TRUE(param);
    // UNIT itself is open to this user, but the id belongs to a PARAM code. The right therefore
    // has to follow the code's own table, and the single control returned must not contain its
    // value.
    const GenControls other = form(tableId("UNIT"), param->id);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0]->label.find("hidden-value"), std::string::npos);
}

// ---- Through the router and the server ----

class LookupCodeServerTest : public test::RestFolderTest, public LookupCodeKit {
protected:
    // The router's registrations are cleared before the screen is added, so the names in these
    // tests reach this object and not one that was registered earlier.
    void SetUp() override {
        test::RestFolderTest::SetUp();
        rest.addTable("codes");
        rest.addTable("incodes");
        codes = test::installRestCodes(rest);
        GenListForm::clearRegisteredAll();
        GenListForm::registerForm(screen, true);
    }
    void TearDown() override {
        GenListForm::clearRegisteredAll();
        test::RestFolderTest::TearDown();
    }
    std::shared_ptr<test::RestCodes> codes;
};

// Jobs and inserts are running totals over all cases. SIZES costs one of each on its first use and
// nothing on the second; GRADES has no page, so it adds an insert but no job.
TEST_F(LookupCodeServerTest, TheRoutersFirstUseOfANameCreatesTheTableThroughThePage) {
    struct Case {
        const char* name;
        bool page;
        int jobs;  // the page's background jobs after the call
        int inserts;
    };
    test::RecordingPageHost host;
    const std::vector<Case> cases = {
        {"SIZES", true, 1, 1},
        // Stored now: found without a job or a request.
        {"SIZES", true, 1, 1},
        // No page: made here and now.
        {"GRADES", false, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.page ? " page" : ""));
        GenRequest r;
        if (c.page) r.context = host.ref();
        EXPECT_EQ(answerOf(UiGen::genListGetTitle(c.name, r)), LookupTableLDAO::labelOf(c.name));
        EXPECT_EQ(host.backgroundJobs, c.jobs);
        EXPECT_EQ(codes->inserts(), c.inserts);
        EXPECT_TRUE(must(LookupTableLDAO::getByNameSync(c.name, false)).has_value());
    }
    // A refused creation is the answer, and no table is left behind.
    codes->answer("0");
    GenRequest r;
    r.context = host.ref();
    EXPECT_NE(answerOf(UiGen::genListGetTitle("COLOURS", r)).find("COLOURS"), std::string::npos);
    EXPECT_EQ(host.backgroundJobs, 2);
    EXPECT_FALSE(must(LookupTableLDAO::getByNameSync("COLOURS", false)).has_value());
}

// One request object serves the form, the save, the card and the delete, as it keeps the object id
// and the page throughout. Only the controls are added on the way.
TEST_F(LookupCodeServerTest, ASavedCodesCardIsRedrawnAndAServerCodeIsDeletedThroughThePage) {
    // A table whose local id is not its table number: the router hands the screen the local id.
    LookupTable t = must(LookupTableLDAO::newSizedSync("SHELF"));
    t.lookupTableId = 77;
    t.names.at(0) = "Shelves";
    t.titleAlphas.at(0) = "Code";
    t.lengthAlphas.at(0) = 10;
    t.titleAlphas.at(1) = "Description";
    t.lengthAlphas.at(1) = 40;
    ASSERT_EQ(LookupTableLDAO::justSaveSync(t), "");
    // Makes sure that the two ids really differ. If they were equal by chance, a screen that mixed
    // them up would still pass.
    ASSERT_NE(table("SHELF").id, 77);
    GenRequest title;
    EXPECT_EQ(answerOf(UiGen::genListGetTitle("SHELF", title)), "Shelves");

    // The server row and the local code are made separately and tied by sqlid. Without that link
    // the local code would count as one the server does not know, and the delete could not mark
    // the row.
    const std::vector<test::RestServer::Json> held = rest.seed("incodes", {{{"tableid", 77}, {"valas", {"TOP", "Top shelf"}}}});
    const std::int64_t sqlid = held.at(0).at("sqlid").get<std::int64_t>();
    const LookupCode top = store("SHELF", {.code = "TOP", .alphas = {"Top shelf"}, .sqlid = sqlid});

    test::RecordingPageHost host;
    GenRequest r;
    r.objectId = top.id;
    r.context = host.ref();
    GenControls controls = answerOf(UiGen::genFormGetControls("SHELF", r));
    Field::getControl(controls, "alpha#1")->value = GenValue(std::string("Upper shelf"));
    r.controls = controls;
    ASSERT_EQ(answerOf(UiGen::genFormSave("SHELF", r)), top.id) << UiGen::genLastError("SHELF");
    EXPECT_EQ(shownTexts(answerOf(UiGen::genListGetCard("SHELF", r))), (Texts{"TOP", "Upper shelf"}));

    // Counted after the save, so that jobs started by the save do not matter. The delete must add
    // exactly one job and mark both the server row and the local record.
    const int before = host.backgroundJobs;
    EXPECT_EQ(answerOf(UiGen::genFormDelete("SHELF", r)), top.id) << UiGen::genLastError("SHELF");
    EXPECT_EQ(host.backgroundJobs, before + 1);
    EXPECT_TRUE(rest.tables().find("incodes", sqlid)->deleted);
    EXPECT_TRUE(codeOf(top.id).deleted);
}

}  // namespace ui_gen_lookup_code_test
}  // namespace neska
