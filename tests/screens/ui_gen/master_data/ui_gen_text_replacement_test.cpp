/*
 * Drives the text replacement screen and its trigger character form through the generated-form
 * requests a page would send, with no widgets involved. A request carries an id, controls or a
 * search text. answerOf unpacks the reply, and the tests compare it with lastError and with what
 * TextReplacementLDAO reads back from the store. What a text field would offer comes from the
 * TextReplacementConfig singleton, which outlives a test, so the main fixture clears it before and
 * after. Two smaller fixtures run the same screen in a cloud folder and with no folder open.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "base/services/network_guard.h"
#include "base/tools/string_tools.h"
#include "master_data_fixture.h"
#include "model/om_api/lookup_code.h"
#include "screens/simple_form_generator/gen_card.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/simple_form_generator/text_replacement.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/master_data/ui_gen_text_replacement.h"
#include "screens/ui_gen/master_data/ui_gen_text_replacement_config.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/text_replacement_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/services/sqlite_service.h"
#include "store/services/store_faults.h"
#include "support/answer_of.h"
#include "support/cloud_folder_test.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_text_replacement_test {

using test::answerOf;
using test::must;

// Used to read the setting straight from the store, so that the stored character can be compared
// with the one TextReplacementConfig holds in memory.
constexpr const char* kTriggerSetting = "text_replacement_trigger_char";

class TextReplacementScreenTest : public master_data_fixture::MasterDataTest {
protected:
    // The singleton is cleared after the base has set up its data, so a test begins without keys
    // or a trigger character left by an earlier one.
    void SetUp() override {
        MasterDataTest::SetUp();
        TextReplacementConfig::instance().clear();
    }
    // Runs in the reverse order of SetUp: the cached replacements go first, then the data they
    // were read from.
    void TearDown() override {
        TextReplacementConfig::instance().clear();
        MasterDataTest::TearDown();
    }

    // Stores a row directly, with id 0 for a new one, and gets its id through the last argument.
    // This goes round the screen, so the tests that look at offers call ensureLoaded afterwards.
    // The checks are EXPECT because gtest's ASSERT macros can't be used in a function that returns
    // a value.
    static std::int64_t stored(const std::string& key, const std::string& description, const std::string& text) {
        std::int64_t id = 0;
        EXPECT_EQ(TextReplacementLDAO::save(0, key, description, text, &id), "");
        EXPECT_GT(id, 0);
        return id;
    }
    static std::string storedDescription(const std::string& key) {
        std::optional<LookupCode> code = must(TextReplacementLDAO::get(key));
        return code && code->valueAlphas.size() > 1 ? code->valueAlphas[1] : std::string("<none>");
    }
    // Builds the controls by hand instead of asking the screen for them, so a test can submit
    // values for an id that has no form. The names "key", "name" and "text" must match those the
    // screen uses in its own form.
    static GenControls form(const std::string& key, const std::string& name, const std::string& text) {
        return GenControls{Field::stringControl("key", "", 20, key), Field::stringControl("name", "", 40, name),
                           Field::stringControl("text", "", 5000, text)};
    }
    // Id 0 saves a new replacement, another id edits that record. The answer is the record's id,
    // or 0 when the save is refused, with the reason left in lastError.
    std::int64_t save(const GenControls& controls, std::int64_t id) {
        GenRequest r = request(id);
        r.controls = controls;
        return answerOf(screen->genFormSave(r));
    }
    // The trigger form has a single record with id 1, so a successful save answers 1 and a refused
    // one 0.
    std::int64_t saveTrigger(const std::string& value) {
        GenRequest r = request(1);
        r.controls = GenControls{Field::stringControl("trigger_char", "", 1, value)};
        return answerOf(config->genFormSave(r));
    }
    // The offset counts cards to skip: with 120 records an offset of 100 leaves the last 20.
    GenCards cards(const std::string& filter = "", int offset = 0, bool isSelect = false) {
        GenRequest r = listRequest(filter, offset);
        r.isSelect = isSelect;
        return answerOf(screen->genListGetCards(r));
    }
    // Whether a text field typing the text would offer a replacement at its end.
    static bool offers(const std::u16string& typed) {
        // A new engine for each call keeps a popup from an earlier check out of the answer. The
        // caret is given as the length in UTF-16 units, which puts it behind the last character: 8
        // for "Dear :kr". A popup marked special doesn't count as an offer.
        TextReplacementEngine engine;
        engine.check(typed, int(typed.size()));
        return engine.popupShown() && !engine.isSpecial();
    }
    // The fault stays on until allowWrites, so the tests switch it off again before they go on to
    // later saves. The reason given here is the text the log is searched for.
    static void refuseWrites() { StoreFaults::failPuts("LookupCode", "the disk is full"); }
    static void allowWrites() { StoreFaults::clear(); }

    std::shared_ptr<UiGenTextReplacement> screen = std::make_shared<UiGenTextReplacement>();
    std::shared_ptr<UiGenTextReplacementConfig> config = std::make_shared<UiGenTextReplacementConfig>();
};

TEST_F(TextReplacementScreenTest, AReplacementBeyondTheFirstHundredKeysIsOpenedShownAndEdited) {
    std::vector<std::int64_t> ids;
    // The 120 saves share one unit of work. The lambda returns an empty string for success, the
    // same answer the assertion expects from run.
    ASSERT_EQ(UnitOfWork::run([&] {
                  for (int i = 0; i < 120; ++i) {
                      // The number is padded to three digits so that order by key is also order of
                      // creation. Without it "k100" would sort before "k2" and the paging check
                      // below would compare ids in a different order.
                      const std::string n = (i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
                      ids.push_back(stored("k" + n, "Shortcut " + n, "Text of " + n));
                  }
                  return std::string();
              }),
              "");
    const std::int64_t last = ids.back();  // "k119", far past the first 100 keys

    // The vector is const but its elements are pointers, so set can still change a control's
    // value, and the later save sends that change.
    const GenControls shown = answerOf(screen->genFormGetControls(request(last)));
    EXPECT_EQ(textOf(shown, "key"), "k119");
    EXPECT_EQ(textOf(shown, "name"), "Shortcut 119");
    EXPECT_EQ(textOf(shown, "text"), "Text of 119");
    // The card puts the trigger character in front of the key, while the form above shows the key
    // bare.
    EXPECT_EQ(textsOf(answerOf(screen->genListGetCard(request(last)))),
              (std::vector<std::string>{":k119", "Shortcut 119", "Text of 119"}));

    set(shown, "name", GenValue(std::string("  Changed  ")));
    EXPECT_EQ(validate(shown, "key"), "");  // its own key
    EXPECT_EQ(save(shown, last), last) << screen->lastError;
    // The description was typed with two spaces on either side and is stored without them.
    EXPECT_EQ(storedDescription("k119"), "Changed");

    // The list pages through all of them, by key.
    EXPECT_EQ(idsOf(cards("", 100)), std::vector<std::int64_t>(ids.begin() + 100, ids.end()));

    // No such record, one deleted, and a code of another table: the form and the card say so, and
    // nothing is saved.
    ASSERT_EQ(TextReplacementLDAO::delete_(ids[5]), "");
    // This id does exist, but under another lookup table. Finding a record by id alone would open
    // or overwrite a country here, so the screen has to check the table as well.
    const std::int64_t country = must(LookupCodeLDAO("COUNTRY").getByCode("BE"))->id;
    for (const std::int64_t gone : {ids[5], last + 1000, country}) {
        SCOPED_TRACE(gone);
        const std::string message = "Text replacement id " + std::to_string(gone) + " not found";
        const GenControls missing = answerOf(screen->genFormGetControls(request(gone)));
        // A missing record still answers a form: one control whose label is the message. The size
        // is asserted because the next line reads the first element.
        ASSERT_EQ(missing.size(), 1u);
        EXPECT_EQ(missing[0]->label, message);
        const GenCardPtr card = answerOf(screen->genListGetCard(request(gone)));
        EXPECT_EQ(card->objectId, 0);
        EXPECT_EQ(textsOf(card), std::vector<std::string>{message});
        // The values are valid and "k005" is free again after the deletion, so the id is the one
        // thing left to refuse.
        EXPECT_EQ(save(form("k005", "Back", "Again"), gone), 0);
        EXPECT_EQ(screen->lastError, message);
    }
    // Looked up after the three attempts: none of them may have fallen back to inserting a new
    // record, and the country must keep its name.
    EXPECT_FALSE(must(TextReplacementLDAO::get("k005")));
    EXPECT_EQ(must(LookupCodeLDAO("COUNTRY").getByCode("BE"))->valueAlphas.at(1), "Belgium");
}

// The rules are tried on both paths: the save, which must refuse bad input by itself, and the
// check of the key field, which adds a focus command to its message.
TEST_F(TextReplacementScreenTest, TheSaveRepeatsTheKeyChecksAndANewReplacementAnswersItsOwnId) {
    const std::int64_t kr = stored("kr", "Kind regards", "Kind regards,");
    const std::int64_t tho = stored("tho", "Thanks", "Thank you for your order");
    struct Case {
        const char* key;
        const char* name;
        const char* text;
        std::int64_t id;
        std::string refusal;  // empty: saved
    };
    // Key and name are trimmed before they are judged: "   " counts as empty and " kr " as "kr".
    // That key is refused for a new record and for the one holding "tho", but accepted for the
    // record that already owns it. The last row is therefore the only one that writes.
    const std::vector<Case> cases{
        {"", "Name", "Text", 0, "All fields are required"},
        {"new", "   ", "Text", 0, "All fields are required"},
        {"new", "Name", "", 0, "All fields are required"},
        {"a b", "Name", "Text", 0, "Key cannot contain spaces"},
        {"a\tb", "Name", "Text", 0, "Key cannot contain spaces"},
        {" kr ", "Name", "Text", 0, "Key already exists"},
        {"kr", "Name", "Text", tho, "Key already exists"},
        {" kr ", "Kind regards!", "Kind regards,", kr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "/" + c.name);
        const std::int64_t answer = save(form(c.key, c.name, c.text), c.id);
        if (c.refusal.empty()) {
            EXPECT_EQ(answer, c.id);
            // The row before this one was refused, so an empty lastError also shows that a
            // successful save clears the old message.
            EXPECT_EQ(screen->lastError, "");
        } else {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(screen->lastError, c.refusal);
        }
    }
    EXPECT_EQ(storedDescription("kr"), "Kind regards!");
    EXPECT_EQ(storedDescription("tho"), "Thanks");
    // Two records before the loop and two after it: no refused row was inserted.
    EXPECT_EQ(must(TextReplacementLDAO::getAll()).size(), 2u);

    // The field's check refuses the same keys, and sends the focus to the key.
    for (const auto& [key, id, answer] : std::vector<std::tuple<std::string, std::int64_t, std::string>>{
             {" ", 0, "{CMD:FOCUS=key}Key is required"},
             {"a b", 0, "{CMD:FOCUS=key}Key cannot contain spaces"},
             {"kr", tho, "{CMD:FOCUS=key}Key already exists"},
             {" kr ", kr, ""}}) {
        SCOPED_TRACE(key);
        // Id 0 gives the blank form of a new replacement. The same key "kr" is judged differently
        // depending on the id its form was opened with.
        const GenControls shown = answerOf(screen->genFormGetControls(request(id)));
        set(shown, "key", GenValue(key));
        EXPECT_EQ(validate(shown, "key"), answer);
    }

    // A new one answers the id it was stored under, which opens it again.
    const std::int64_t made = save(form(" brb ", " Be right back ", " Back in five. "), 0);
    ASSERT_GT(made, 0) << screen->lastError;
    // The trigger form answers 1 for success. Here the answer must be the record's own id and not
    // such a flag.
    EXPECT_NE(made, 1);
    EXPECT_EQ(made, must(TextReplacementLDAO::get("brb"))->id);
    const GenControls reopened = answerOf(screen->genFormGetControls(request(made)));
    // The key and text were sent with spaces around them and come back trimmed.
    EXPECT_EQ(textOf(reopened, "key"), "brb");
    EXPECT_EQ(textOf(reopened, "text"), "Back in five.");
}

// One new record and one edit are tried while the store refuses, because an insert and an update
// could each leave something behind.
TEST_F(TextReplacementScreenTest, AFailedSaveStoresNothingAndLogsItsReason) {
    const std::int64_t kr = stored("kr", "Kind regards", "Kind regards,");
    refuseWrites();
    EXPECT_EQ(save(form("brb", "Be right back", "Back soon."), 0), 0);
    EXPECT_EQ(screen->lastError, "Failed to save text replacement");
    // "kr" belongs to the record being edited, so the key check lets it through and the refusal
    // comes from the store.
    EXPECT_EQ(save(form("kr", "Changed", "Changed"), kr), 0);
    allowWrites();
    const std::string log = logText();
    // lastError holds the short message, while the log line adds a colon and the store's reason.
    // Two failed saves must leave two such lines.
    EXPECT_EQ(countOf(log, "Failed to save text replacement: "), 2u) << log;
    EXPECT_NE(log.find("the disk is full"), std::string::npos);
    EXPECT_FALSE(must(TextReplacementLDAO::get("brb")));
    EXPECT_EQ(storedDescription("kr"), "Kind regards");
}

TEST_F(TextReplacementScreenTest, ANewKeyIsOfferedAtOnceAndOnlyAStoredOneIs) {
    stored("kr", "Kind regards", "Kind regards,");
    // "kr" was stored without the screen, so the keys are loaded explicitly before the first offer
    // is checked.
    TextReplacementConfig::instance().ensureLoaded();
    ASSERT_TRUE(offers(u"Dear :kr"));
    EXPECT_FALSE(offers(u"Dear :brb"));

    refuseWrites();
    EXPECT_EQ(save(form("brb", "Be right back", "Back soon."), 0), 0);
    allowWrites();
    // The keys in memory may change only after the store has accepted the record. Otherwise the
    // field would offer a replacement that doesn't exist.
    EXPECT_FALSE(offers(u"Dear :brb"));

    ASSERT_GT(save(form("brb", "Be right back", "Back soon."), 0), 0) << screen->lastError;
    // ensureLoaded isn't called again here: the save itself has to make the new key available.
    EXPECT_TRUE(offers(u"Dear :brb"));

    // A deleted one is no longer offered.
    GenRequest r = request(must(TextReplacementLDAO::get("brb"))->id);
    // A delete answers the id it removed and 0 when it fails, so repeating the same request tells
    // the two apart.
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), r.objectId);
    EXPECT_FALSE(offers(u"Dear :brb"));
    // Deleting it again fails and never brings it back.
    EXPECT_EQ(answerOf(screen->genFormDelete(r)), 0);
    EXPECT_EQ(screen->lastError, "Failed to delete text replacement");
    EXPECT_FALSE(must(TextReplacementLDAO::get("brb")));
    EXPECT_FALSE(offers(u"Dear :brb"));
}

TEST_F(TextReplacementScreenTest, TheTriggerIsOneCharacterAndTakesEffectOnlyOnceStored) {
    stored("kr", "Kind regards", "Kind regards,");
    TextReplacementConfig::instance().ensureLoaded();
    ASSERT_TRUE(offers(u":kr"));

    struct Case {
        const char* typed;
        std::string fieldCheck;
        bool accepted;
    };
    // The length is counted in characters after trimming. " # " is three characters typed but one
    // kept, so it is accepted, whereas "§§" is four bytes and two characters, so it is refused.
    // The order matters too: "§" comes last and is the character the checks after the loop expect.
    for (const Case& c : std::vector<Case>{
             {"", "{CMD:FOCUS=trigger_char}Trigger character is required", false},
             {" ", "{CMD:FOCUS=trigger_char}Trigger character is required", false},
             {"ab", "{CMD:FOCUS=trigger_char}Trigger character must be exactly one character", false},
             {"§§", "{CMD:FOCUS=trigger_char}Trigger character must be exactly one character", false},
             {" # ", "", true},
             {"§", "", true},  // two bytes, one character
         }) {
        SCOPED_TRACE(c.typed);
        const GenControls shown = answerOf(config->genFormGetControls(request(1)));
        set(shown, "trigger_char", GenValue(std::string(c.typed)));
        EXPECT_EQ(validate(shown, "trigger_char"), c.fieldCheck);
        EXPECT_EQ(saveTrigger(c.typed), c.accepted ? 1 : 0);
        // The field check says what is wrong with the input; the save has one message for the four
        // refused rows.
        EXPECT_EQ(config->lastError, c.accepted ? "" : "Invalid trigger character");
    }
    // The stored setting, the value in memory, the offers and a reopened form must agree on the
    // new character, and the old ':' must stop working.
    EXPECT_EQ(settingOf(kTriggerSetting, DynValue(std::string())).asString(), "§");
    EXPECT_EQ(TextReplacementConfig::instance().triggerChar(), u"§");
    EXPECT_TRUE(offers(u"Dear §kr"));
    EXPECT_FALSE(offers(u"Dear :kr"));
    EXPECT_EQ(textOf(answerOf(config->genFormGetControls(request(1))), "trigger_char"), "§");

    // The header and every card show the stored character.
    const GenControls header = answerOf(screen->genListFirstControls(request()));
    bool named = false;
    // The label is searched for among the header's controls, so its position isn't part of the
    // test.
    for (const GenControlPtr& c : header) named = named || c->label == "Current trigger character '§'";
    EXPECT_TRUE(named);
    EXPECT_EQ(textsOf(cards().at(0)).at(0), "§kr");

    // A store that refuses the write: the fields keep the character they had.
    refuseWrites();
    // "!" is a valid trigger, so the refusal can only come from the store. The setting and the
    // value in memory must both stay at "§".
    EXPECT_EQ(saveTrigger("!"), 0);
    allowWrites();
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix. The reason behind the prefix is left open.
    EXPECT_EQ(config->lastError.rfind("Error saving trigger character: ", 0), 0u) << config->lastError;
    EXPECT_EQ(TextReplacementConfig::instance().triggerChar(), u"§");
    EXPECT_TRUE(offers(u"Dear §kr"));
    EXPECT_EQ(settingOf(kTriggerSetting, DynValue(std::string())).asString(), "§");
}

TEST_F(TextReplacementScreenTest, CardsShowTheTriggerKeyDescriptionAndTheTextCutAtFiftyCharacters) {
    const std::string fifty(50, 'x');
    // Accented letters count as one character each.
    std::string accented;
    // 51 letters take 102 bytes in UTF-8. A cut at 50 bytes would leave 25 of them, so this text
    // shows whether characters are counted.
    for (int i = 0; i < 51; ++i) accented += "é";
    struct Case {
        std::string key, description, text;
        std::vector<std::string> shown;
    };
    // A text of exactly 50 characters is shown whole. One of 51 is cut to 50 and gets "...", so 53
    // characters appear. The keys a1 to a3 are in sorted order because the list sorts by key and
    // the loop below pairs cards with cases by index.
    const std::vector<Case> cases{
        {"a1", "Fifty", fifty, {":a1", "Fifty", fifty}},
        {"a2", "Fifty-one", fifty + "y", {":a2", "Fifty-one", fifty + "..."}},
        {"a3", "Accented", accented, {":a3", "Accented", StringTools::left(accented, 50) + "..."}},
    };
    for (const Case& c : cases) stored(c.key, c.description, c.text);
    const GenCards listed = cards();
    ASSERT_EQ(listed.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].key);
        EXPECT_EQ(textsOf(listed[i]), cases[i].shown);
        // The edit button sits in the last column, named after the record.
        EXPECT_EQ(listed[i]->columns.back().controls.at(0)->fieldName, "edit_" + std::to_string(listed[i]->objectId));
    }
    // "deleted" is an ordinary search text here.
    stored("del", "Deleted lines", "The deleted lines");
    // The word occurs in both the description and the text of this record, which must still be
    // listed once.
    EXPECT_EQ(cards("deleted").size(), 1u);
}

TEST_F(TextReplacementScreenTest, InSelectionModeOneChoiceHandsItsIdBackOnce) {
    const std::int64_t kr = stored("kr", "Kind regards", "Kind regards,");
    // Outside selection mode a card opens its form, as any card does.
    EXPECT_FALSE(cards().at(0)->select);
    EXPECT_FALSE(answerOf(screen->genListGetCard(request(kr)))->select);

    GenRequest single = request(kr);
    single.isSelect = true;
    // A card can reach the page in the list or be fetched singly, and both must offer the
    // selection.
    for (const GenCardPtr& card : {cards("", 0, true).at(0), answerOf(screen->genListGetCard(single))}) {
        ASSERT_TRUE(card->select);
        // A new page for each card, so the count of closes starts at zero.
        test::RecordingPageHost page;
        EXPECT_EQ(answerOf(card->select(page.ref(), kr)), std::optional<std::string>(""));
        ASSERT_EQ(page.closes.size(), 1u);
        // std::get throws if the page was closed with another type, so this checks that the choice
        // is handed back as an id and not as text.
        EXPECT_EQ(std::get<std::int64_t>(page.closes[0]), kr);
        // A second press (a double click) closes nothing more.
        EXPECT_EQ(answerOf(card->select(page.ref(), kr)), std::optional<std::string>(""));
        EXPECT_EQ(page.closes.size(), 1u);
    }
}

TEST_F(TextReplacementScreenTest, TheHeaderOpensTheTriggerFormAndTheCardsTheirOwnForm) {
    const std::int64_t kr = stored("kr", "Kind regards", "Kind regards,");
    test::RecordingPageHost page;
    const GenControlPtr configure = Field::getControl(answerOf(screen->genListFirstControls(request())),
                                                      "configure_trigger");
    ASSERT_TRUE(configure && configure->validate);
    // The trigger character appears in the header as well as on the cards, so the whole page is
    // refreshed. Editing one replacement refreshes the list alone.
    EXPECT_EQ(answerOf(configure->validate({}, page.ref())), "{CMD:REFRESH_PAGE}");
    // The card's edit icon, and its action, which a card in selection mode keeps too.
    const GenControlPtr edit = cards().at(0)->columns.back().controls.at(0);
    ASSERT_TRUE(edit->validate);
    EXPECT_EQ(answerOf(edit->validate({}, page.ref())), "{CMD:REFRESH_LIST}");
    GenRequest r = listRequest("", 0);
    r.isSelect = true;
    // onPressed takes no arguments, so the page to open the form on must already be in the request
    // when the cards are made.
    r.context = page.ref();
    const GenCardPtr choosing = answerOf(screen->genListGetCards(r)).at(0);
    ASSERT_EQ(choosing->actions.size(), 1u);
    EXPECT_EQ(answerOf(choosing->actions[0].onPressed()), "{CMD:REFRESH_LIST}");
    // Opening a form from a card in selection mode must not count as making the choice.
    EXPECT_TRUE(page.closes.empty());
    // Three presses, recorded in order: 0 is the trigger form, 1 the edit icon and 2 the card's
    // action.
    ASSERT_EQ(page.pushes.size(), 3u);
    // get_if gives null when the page was pushed with other arguments; the assertion stops the
    // test before the pointer is used.
    const auto* trigger = std::get_if<GenFormArguments>(&page.pushes[0].arguments);
    ASSERT_TRUE(trigger);
    EXPECT_EQ(trigger->tableName, "TextReplacementConfig");
    EXPECT_EQ(trigger->objectId, 1);
    for (std::size_t i : {1u, 2u}) {
        const auto* form = std::get_if<GenFormArguments>(&page.pushes[i].arguments);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->tableName, "TextReplacement");
        EXPECT_EQ(form->objectId, kr);
    }
}

// A cloud folder makes the table on the server too: that runs as the page's job, never on the
// window thread.
class TextReplacementCloudTest : public test::CloudFolderTest {
protected:
    // The flag is static and would stay on for the tests that follow. Clearing it here covers a
    // test that an ASSERT ended early too.
    void TearDown() override {
        NetworkGuard::setFailOnWindowThreadForTest(false);
        test::CloudFolderTest::TearDown();
    }
};

TEST_F(TextReplacementCloudTest, TheFirstListOrSaveMakesTheTableAsABackgroundJob) {
    // A table id of 0 means there is no table yet, without which the job below would have nothing
    // to make.
    ASSERT_EQ(must(LookupTableLDAO::getTableIdSync(TextReplacementLDAO::kTableName, false)), 0);
    NetworkGuard::setFailOnWindowThreadForTest(true);
    auto screen = std::make_shared<UiGenTextReplacement>();
    test::RecordingPageHost page;
    GenRequest r;
    r.count = 20;
    // The screen hands its background job to the page in the request, and this page counts the
    // jobs.
    r.context = page.ref();
    const GenCards cards = answerOf(screen->genListGetCards(r));
    EXPECT_EQ(page.backgroundJobs, 1);
    EXPECT_GE(server.requests().size(), 1u);
    // Whatever the server said, the list answers it and a save asks again, off the window thread.
    ASSERT_FALSE(cards.empty());
    // If the table is still missing, the list has answered an error card and the save must try
    // again, which makes the second job. If the table was made, there is nothing more to check.
    if (must(LookupTableLDAO::getTableIdSync(TextReplacementLDAO::kTableName, false)) == 0) {
        EXPECT_EQ(cards[0]->objectId, 0);
        r.controls = GenControls{Field::stringControl("key", "", 20, "kr"), Field::stringControl("name", "", 40, "n"),
                                 Field::stringControl("text", "", 5000, "t")};
        EXPECT_EQ(answerOf(screen->genFormSave(r)), 0);
        EXPECT_EQ(screen->lastError, "Failed to save text replacement");
        EXPECT_EQ(page.backgroundJobs, 2);
    }
}

// The screen is registered at start-up and outlives the folder.
class TextReplacementWithoutFolderTest : public ::testing::Test {};

TEST_F(TextReplacementWithoutFolderTest, BeforeAFolderIsOpenTheListAndFormAnswerAnError) {
    // A folder left open by an earlier test in the same process would make the checks below
    // meaningless.
    ASSERT_FALSE(SqliteService::isOpen());
    auto screen = std::make_shared<UiGenTextReplacement>();
    const std::string message = "Text replacements: no company folder is open";
    GenRequest r;
    r.count = 20;
    const GenCards cards = answerOf(screen->genListGetCards(r));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->objectId, 0);
    EXPECT_EQ(cards[0]->columns.at(0).controls.at(0)->label, message);
    // The same request now names a record, so the card and the form are asked for one that can't
    // be looked up. They must answer an error and not fail.
    r.objectId = 3;
    EXPECT_EQ(answerOf(screen->genListGetCard(r))->objectId, 0);
    EXPECT_EQ(answerOf(screen->genFormGetControls(r)).at(0)->label, message);
    r.controls = GenControls{Field::stringControl("key", "", 20, "kr"), Field::stringControl("name", "", 40, "n"),
                             Field::stringControl("text", "", 5000, "t")};
    EXPECT_EQ(answerOf(screen->genFormSave(r)), 0);
    // The reason is the missing folder and not the general message for a failed save.
    EXPECT_EQ(screen->lastError, message);
    // The header shows the default character.
    bool named = false;
    for (const GenControlPtr& c : answerOf(screen->genListFirstControls(GenRequest{})))
        named = named || c->label == "Current trigger character ':'";
    EXPECT_TRUE(named);
}

}  // namespace ui_gen_text_replacement_test
}  // namespace neska
