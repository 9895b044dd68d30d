/*
 * Drives the layout settings screen through the requests of its list and form pages: cards, the
 * copy action, form controls, save and delete. User layouts are LookupCode records read back
 * through SettingsLayoutStore, while the built-in templates are listed behind them under ids from
 * templateId. The screen keeps state between calls, namely the working record, pendingTemplateJson
 * and lastError, so a form is opened, edited and saved on the same screen object, in that order. A
 * refused request answers 0 and leaves its reason in lastError. The last test follows a setting
 * from the stored layouts to the text that is printed.
 */
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/services/translation_service.h"
#include "logic/layout/invoice_templates/invoice_templates.h"
#include "model/om_api/journal.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_layout_store.h"
#include "screens/ui_gen/gen_settings/ui_gen_settings_standard_layout.h"
#include "settings_fixture.h"
#include "base/services/folder_hooks.h"
#include "model/om_api/doc.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_pdf_hooks.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_sqlite/journal_sdao.h"
#include "store/services/sqlite_service.h"
#include "support/answer_of.h"
#include "support/must.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_settings_layout_test {

using test::answerOf;
using test::must;
using Store = SettingsLayoutStore;

// A layout stored as a user's earlier save left it.
LookupCode storeLayout(const std::string& code, const std::string& name, const std::string& kind = "PDF",
                       const std::string& layoutText = "[]") {
    Store store;
    LookupCode c = LookupCodeLDAO::create();
    // Six slots cover the indexes used in these tests: 0 holds the code, 1 the name, 4 the kind
    // and 5 the printer's address.
    c.valueAlphas.resize(6);
    c.code = code;
    c.valueAlphas[0] = code;
    c.valueAlphas[1] = name;
    c.valueAlphas[4] = kind;
    c.valueComment = layoutText;
    EXPECT_EQ(store.save(c), "");
    return c;
}

std::vector<LookupCode> stored() { return must(Store().list()); }

std::optional<LookupCode> storedByCode(const std::string& code) {
    // The temporary vector lives until the loop ends, so the match is copied into the returned
    // optional. The comparison respects case, which keeps "Mine" and "MINE" apart.
    for (LookupCode& c : stored())
        if (c.code == code) return c;
    return std::nullopt;
}

// The stored layout of that code; a failure and an empty record when there is none.
LookupCode layoutOf(const std::string& code) {
    std::optional<LookupCode> found = storedByCode(code);
    // ADD_FAILURE is used because the ASSERT macros need a function that returns void. The test
    // goes on with an empty record, so its later checks fail too instead of crashing.
    if (!found) ADD_FAILURE() << "no layout " << code;
    return found.value_or(LookupCode{});
}

// The texts of a card, column by column, joined with "|".
std::string cardText(const GenCard& card) {
    std::string out;
    for (const GenCardColumn& column : card.columns)
        for (const GenControlPtr& c : column.controls) {
            if (c->controlType == GenControlType::icon) continue;
            // The bar depends on the text gathered so far, not on the position. "Ticket" followed
            // by an empty label gives "Ticket|", while an empty label at the very start leaves no
            // trace.
            if (!out.empty()) out += "|";
            out += c->label;
        }
    return out;
}

class SettingsLayoutTest : public test::SettingsPageTest {
protected:
    // The calls of one test share this screen, so what a form or a failed save leaves in it is
    // visible to the next call.
    std::shared_ptr<UiGenSettingsLayout> screen = std::make_shared<UiGenSettingsLayout>();

    GenCards cards(const std::string& filter = "", int offset = 0, int count = 20) {
        GenRequest r;
        r.filter = filter;
        r.offset = offset;
        r.count = count;
        return answerOf(screen->genListGetCards(r));
    }
    GenCardPtr card(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        return answerOf(screen->genListGetCard(r));
    }
    // Presses the card's single action. The early return matters because EXPECT_EQ doesn't stop
    // the function, and front() on an empty vector is undefined.
    std::string copy(std::int64_t id) {
        GenCardPtr c = card(id);
        EXPECT_EQ(c->actions.size(), 1u);
        if (c->actions.empty()) return "no action";
        return answerOf(c->actions.front().onPressed());
    }
    // Answers the deleted id, or 0 when the delete is refused.
    std::int64_t remove(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        return answerOf(screen->genFormDelete(r));
    }
    GenControls form(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        return answerOf(screen->genFormGetControls(r));
    }
    std::string formTitle(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        return answerOf(screen->genFormGetTitle(r));
    }
    // Answers the id of the stored layout, or 0 when refused. An id of 0 asks for a new layout, so
    // the answer can differ from the id passed in.
    std::int64_t saveForm(const GenControls& controls, std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        r.controls = controls;
        r.fromSaveButton = true;
        return answerOf(screen->genFormSave(r));
    }
    // Sets the value and then runs the field's reaction, whose answer is empty, an error text or a
    // {CMD:...} command. Tests that call setControlValue alone leave the reaction out, so that the
    // save itself has to notice a bad value.
    static std::string enter(const GenControls& controls, const std::string& fieldName, GenValue value) {
        Field::setControlValue(controls, std::move(value), fieldName);
        return change(controls, fieldName);
    }
    // A field that isn't on the form counts as hidden.
    static bool shown(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        return c && c->isVisible;
    }
};

TEST_F(SettingsLayoutTest, TheFirstPageEndsWithTheBuiltInsWhateverTheSearch) {
    const std::size_t builtIns = InvoiceTemplates::templates().size();
    ASSERT_EQ(builtIns, 3u);
    GenCards first = cards();
    ASSERT_EQ(first.size(), 3u);
    for (std::size_t i = 0; i < builtIns; ++i) EXPECT_EQ(first[i]->objectId, Store::templateId(i));
    // The built-ins belong to the page at offset 0 only; a later page that repeated them would
    // make a scrolling list grow without end.
    EXPECT_TRUE(cards("", 20).empty());

    // Stored out of code order on purpose, so that the order of the cards below must come from
    // sorting and not from the inserts.
    const LookupCode b = storeLayout("B_INV", "Invoice blue");
    const LookupCode a = storeLayout("A_TICKET", "Ticket", "ESC/POS");
    storeLayout("STD_OFFER", "Offer");
    first = cards();
    ASSERT_EQ(first.size(), 6u);
    // By code: A_TICKET, B_INV, STD_OFFER, then the built-ins.
    EXPECT_EQ(first[0]->objectId, a.id);
    EXPECT_EQ(first[1]->objectId, b.id);
    EXPECT_EQ(cardText(*first[0]), "Ticket|");
    // The STD_ prefix of the code brings the extra "Standard" label. The empty label before it
    // shows as two bars in a row.
    EXPECT_EQ(cardText(*first[2]), "Offer|| " + TS::l("480^Standard") + " ");
    EXPECT_EQ(first[3]->objectId, Store::templateId(0));

    GenCards found = cards("blue");
    // Only the name "Invoice blue" matches, which leaves one stored layout plus the three
    // built-ins that the search doesn't filter.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0]->objectId, b.id);
    EXPECT_EQ(found[1]->objectId, Store::templateId(0));
    // Offset 3 lies just behind the three stored layouts, and since it isn't the first page no
    // built-ins follow either.
    EXPECT_TRUE(cards("", 3, 20).empty());
}

TEST_F(SettingsLayoutTest, ACloudFolderListsSixBuiltIns) {
    // The table is made while the folder is local: a cloud folder would ask its server first.
    EXPECT_EQ(cards().size(), 3u);
    setFolderKind("logistics");
    GenCards first = cards();
    // This folder kind has six built-ins where the local one has three, so indexes 3 to 5 become
    // valid template ids.
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first.back()->objectId, Store::templateId(5));
    EXPECT_EQ(card(Store::templateId(5))->objectId, Store::templateId(5));
    setFolderKind("local-only");
    // Whether a template id is valid is decided by the folder kind at the time of the call: the id
    // that just gave a card now gives the not-found text.
    EXPECT_EQ(cardText(*card(Store::templateId(5))), TS::l("2907^Layout not found"));
}

TEST_F(SettingsLayoutTest, CopiesTakeTheFirstFreeNameAndAFreeCode) {
    struct Case {
        std::string code, name;
        std::string wantName, wantCode;
    };
    // Takes the name "Invoice 2" in advance, so that the copy of "Invoice" has to move on to 3.
    storeLayout("INV2", "Invoice 2");
    const std::string base30 = "abcdefghijklmnopqrstuvwxyzABCD";
    // Name and code of a copy carry the same number: the first row gets INV_3 although INV_2 is
    // free. Without a name the code serves as the base, giving "NONAME 2", and without a code the
    // name does, so "My layout" becomes MY_LAYOUT_2.
    const std::vector<Case> cases{
        {"INV", "Invoice", "Invoice 3", "INV_3"},
        {"INV2", "Invoice 2", "Invoice 2 3", "INV2_3"},
        {"NONAME", "", "NONAME 2", "NONAME_2"},
        {"", "My layout", "My layout 2", "MY_LAYOUT_2"},
        {"LONG", base30, base30 + " 2", "LONG_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // INV2 is already stored above, so its row copies that record instead of storing a second
        // one under the same code.
        std::optional<LookupCode> source = storedByCode(c.code);
        if (!source || c.code == "INV") source = storeLayout(c.code, c.name);
        EXPECT_EQ(copy(source->id), "{CMD:GO_BACK_REFRESH}");
        std::optional<LookupCode> made = storedByCode(c.wantCode);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->valueAlphas[1], c.wantName);
        EXPECT_EQ(made->valueAlphas[0], c.wantCode);
        EXPECT_EQ(made->valueComment, source->valueComment);
    }
    // From " 10" on the 30-character base is cut so that the name stays at 32.
    for (int n = 3; n <= 10; ++n) ASSERT_EQ(copy(layoutOf("LONG").id), "{CMD:GO_BACK_REFRESH}");
    // The last table row made copy 2, so the loop makes 3 to 10. A base of 29 characters and the
    // three of " 10" add up to 32, and the code still has room for its full base.
    EXPECT_EQ(Store::alpha(layoutOf("LONG_10"), 1), base30.substr(0, 29) + " 10");
}

TEST_F(SettingsLayoutTest, TemplateCopiesAreCodedAfterTheWholeName) {
    const std::vector<std::unique_ptr<InvoiceTemplate>> list = InvoiceTemplates::templates();
    // The ids are looked up by template name, so the test doesn't depend on the order of the list.
    // 0 stands for not found, which the two asserts rule out before any copy is made.
    std::int64_t amount = 0, longest = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->name == "classic_description_amount") amount = Store::templateId(i);
        if (list[i]->name == "classic_code_description_qty_price_amount") longest = Store::templateId(i);
    }
    ASSERT_NE(amount, 0);
    ASSERT_NE(longest, 0);
    EXPECT_EQ(copy(amount), "{CMD:GO_BACK_REFRESH}");
    // The same action answers differently by origin: a card from the list refreshes the list,
    // while a card fetched alone also goes back a page.
    EXPECT_EQ(answerOf(cards().back()->actions.front().onPressed()), "{CMD:REFRESH_LIST}");
    EXPECT_EQ(copy(amount), "{CMD:GO_BACK_REFRESH}");
    EXPECT_EQ(copy(longest), "{CMD:GO_BACK_REFRESH}");
    // The first copy of a template takes the bare upper-case name as its code although its name
    // already carries a 2. From the next copy on both carry the number.
    EXPECT_EQ(Store::alpha(layoutOf("CLASSIC_DESCRIPTION_AMOUNT"), 1), "classic_description_amount 2");
    EXPECT_EQ(Store::alpha(layoutOf("CLASSIC_DESCRIPTION_AMOUNT_3"), 1), "classic_description_amount 3");
    const LookupCode made = layoutOf("CLASSIC_CODE_DESCRIPTION_QTY_PRICE_AMOUNT");
    // The template's name has 41 characters. It is cut to 30 so that " 2" fits within 32, while
    // the code above keeps the whole name.
    EXPECT_EQ(Store::alpha(made, 1), "classic_code_description_qty_p 2");
    EXPECT_EQ(Store::alpha(made, 4), "PDF");
    EXPECT_EQ(made.valueComment.value_or(""), std::string(Store::templateOf(longest)->templateText()));
}

TEST_F(SettingsLayoutTest, AStandardLayoutsCopyDropsThePrefixAndCanBeDeleted) {
    // The STD_ prefix of the code is what marks a layout as standard and makes the delete refuse
    // it.
    const LookupCode standard = storeLayout("STD_INVOICE", "Invoice");
    EXPECT_EQ(remove(standard.id), 0);
    EXPECT_EQ(screen->lastError, TS::l("3016^Standard layouts cannot be deleted"));
    EXPECT_EQ(copy(standard.id), "{CMD:GO_BACK_REFRESH}");
    // STD_INVOICE is copied as INVOICE_2: the prefix goes before the number is added, so the rule
    // against deleting standard layouts doesn't reach the copy.
    const LookupCode made = layoutOf("INVOICE_2");
    EXPECT_EQ(remove(made.id), made.id);
    EXPECT_FALSE(storedByCode("INVOICE_2"));
    // Built-in ids and unknown ids are no stored layout.
    for (std::int64_t id : {Store::templateId(0), std::int64_t{987654}}) {
        EXPECT_EQ(remove(id), 0);
        EXPECT_EQ(screen->lastError, TS::l("3015^Object not found"));
    }
}

TEST_F(SettingsLayoutTest, ADeletedLayoutKeepsItsCode) {
    LookupCode gone = storeLayout("INV_2", "Old invoice");
    // The record leaves the list but its code stays reserved, so a new layout can't take over a
    // code that was in use before.
    EXPECT_EQ(remove(gone.id), gone.id);
    const LookupCode source = storeLayout("INV", "Invoice");
    // The copy passes over the deleted code.
    EXPECT_EQ(copy(source.id), "{CMD:GO_BACK_REFRESH}");
    EXPECT_EQ(Store::alpha(layoutOf("INV_3"), 1), "Invoice 3");
    // The code field and the save refuse it too.
    GenControls controls = form(0);
    EXPECT_EQ(enter(controls, "code", std::string("INV_2")), Store::codeTakenText("INV_2"));
    // The name is filled in so that the code is the only reason left for the save to refuse.
    Field::setControlValue(controls, std::string("Again"), "name");
    EXPECT_EQ(saveForm(controls, 0), 0);
    EXPECT_EQ(screen->lastError, Store::codeTakenText("INV_2"));
    // Only INV and INV_3 are listed: the deleted INV_2 is left out, and the refused save added
    // nothing.
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(SettingsLayoutTest, ACodeNamedByJournalsStays) {
    LookupCode layout = storeLayout("MINE", "Mine");
    // Saved as VTE and then FAC, but the refusal names them as FAC, VTE, so the text doesn't
    // follow the order of the saves.
    for (const std::string id : {"VTE", "FAC"}) {
        Journal j;
        j.journalId = id;
        j.type = "CI";
        j.layouts = {"MINE"};
        j.sysUId = "uid-layout-" + id;
        ASSERT_EQ(JournalLDAO::justSaveSync(j), "");
    }
    GenControls controls = form(layout.id);
    EXPECT_EQ(enter(controls, "code", std::string("OTHER")), Store::codeInUseText("MINE", {"FAC", "VTE"}));
    // The save checks the rename again by itself. Had it gone through, both journals would name a
    // code that no longer exists.
    EXPECT_EQ(saveForm(controls, layout.id), 0);
    EXPECT_EQ(screen->lastError, Store::codeInUseText("MINE", {"FAC", "VTE"}));
    EXPECT_EQ(layoutOf("MINE").id, layout.id);
    // Its other fields still save.
    Field::setControlValue(controls, std::string("MINE"), "code");
    // With the old code back in its field nothing is renamed, so the journals no longer stand in
    // the way and the new name is stored.
    Field::setControlValue(controls, std::string("Mine again"), "name");
    EXPECT_EQ(saveForm(controls, layout.id), layout.id);
    EXPECT_EQ(Store::alpha(layoutOf("MINE"), 1), "Mine again");
}

TEST_F(SettingsLayoutTest, ALayoutStoredPastOneMillionStaysALayout) {
    LookupCode layout = storeLayout("FAR", "Far away");
    // Moves the id directly in the table. The variable layout keeps the old id after this, which
    // is why the calls below use the literal 1500000. Each of them has to treat it as a stored
    // record and not as a built-in template.
    ASSERT_EQ(SqliteService::tryExecuteSqlSync("UPDATE [LookupCode] SET id = 1500000 WHERE id = " +
                                               std::to_string(layout.id)),
              "");
    EXPECT_EQ(cards().front()->objectId, 1500000);
    EXPECT_EQ(cardText(*card(1500000)), "Far away");
    EXPECT_EQ(formTitle(1500000), TS::lArgs("3006^Layout '{0}'", {DynValue(std::string("Far away"))}));
    EXPECT_EQ(Field::stringGet(form(1500000), "code"), "FAR");
    EXPECT_EQ(remove(1500000), 1500000);
}

TEST_F(SettingsLayoutTest, TheKindShowsItsFields) {
    GenControls controls = form(0);
    EXPECT_EQ(formTitle(0), TS::l("677^Layout"));
    EXPECT_EQ(Field::dropdownGet(controls, "type"), "PDF");
    EXPECT_EQ(Field::stringGet(controls, "name"), "");
    // The fields that belong to the printer kinds; the list after it holds those of PDF. Each kind
    // has to show its own list and hide the other.
    const std::vector<std::string> ticket{"host_ip", "port", "timeout", "width", "numberOfCopies",
                                          "json_edit", "json", "lookupField", "textPaste"};
    const std::vector<std::string> pdf{"lookupTemplate", "button_designer"};
    for (const std::string& kind : {"PDF", "ESC/POS", "PDF", "StarPRNT"}) {
        SCOPED_TRACE(kind);
        // A new form opens on PDF, so the first pass checks the opening state without any change.
        // The third pass returns to PDF from ESC/POS and has to switch everything back.
        if (kind != std::string("PDF") || Field::dropdownGet(controls, "type") != "PDF")
            EXPECT_EQ(enter(controls, "type", std::string(kind)), "{CMD:UPDATE_CONTROLS}");
        const bool isTicket = kind != std::string("PDF");
        for (const std::string& f : ticket) EXPECT_EQ(shown(controls, f), isTicket) << f;
        for (const std::string& f : pdf) EXPECT_EQ(shown(controls, f), !isTicket) << f;
    }
    // Number fields of a new layout open at zero, written with one decimal.
    for (const std::string& f : {"port", "timeout", "width", "numberOfCopies"})
        EXPECT_EQ(Field::stringGet(controls, f), "0.0") << f;
    // The JSON text follows its switch.
    EXPECT_TRUE(Field::getControl(controls, "json")->isReadOnly);
    // Turning the switch on only unlocks the text; the answer asks the page to redraw its controls
    // so that this shows.
    EXPECT_EQ(enter(controls, "json_edit", true), "{CMD:UPDATE_CONTROLS}");
    EXPECT_FALSE(Field::getControl(controls, "json")->isReadOnly);
}

TEST_F(SettingsLayoutTest, APrinterLayoutSavesItsFieldsAndItsText) {
    GenControls controls = form(0);
    Field::setControlValue(controls, std::string("TICKET"), "code");
    Field::setControlValue(controls, std::string("Ticket"), "name");
    Field::setControlValue(controls, std::string("ESC/POS"), "type");
    Field::setControlValue(controls, std::string("192.168.1.20"), "host_ip");
    Field::setControlValue(controls, std::string("9100"), "port");
    // A decimal comma is accepted: "2,5" is stored as 2.5 and shown as "2.5" when the form is
    // opened again.
    Field::setControlValue(controls, std::string("2,5"), "timeout");
    Field::setControlValue(controls, std::string("42"), "width");
    Field::setControlValue(controls, std::string("2"), "numberOfCopies");
    // Printer text is kept exactly as typed and need not be JSON.
    Field::setControlValue(controls, std::string("{{DOC.number}}"), "json");
    const std::int64_t id = saveForm(controls, 0);
    ASSERT_GT(id, 0) << screen->lastError;
    const LookupCode made = layoutOf("TICKET");
    EXPECT_EQ(made.id, id);
    EXPECT_EQ(Store::alpha(made, 5), "192.168.1.20");
    // The numeric slots are, in order, port, timeout, width and number of copies.
    EXPECT_EQ(made.valueNumerics[0], 9100);
    EXPECT_EQ(made.valueNumerics[1], 2.5);
    EXPECT_EQ(made.valueNumerics[2], 42);
    EXPECT_EQ(made.valueNumerics[3], 2);
    EXPECT_EQ(made.valueComment.value_or(""), "{{DOC.number}}");
    controls = form(id);
    EXPECT_EQ(formTitle(id), TS::lArgs("3006^Layout '{0}'", {DynValue(std::string("Ticket"))}));
    EXPECT_EQ(Field::stringGet(controls, "port"), "9100.0");
    EXPECT_EQ(Field::stringGet(controls, "timeout"), "2.5");
    // The printer fields show without a change of kind, so the opened form has taken the kind from
    // the record.
    EXPECT_TRUE(shown(controls, "port"));
}

TEST_F(SettingsLayoutTest, PrinterFieldsRefuseOtherText) {
    struct Case {
        std::string field, text;
        bool ok;
    };
    // A port is a whole number from 1 to 65535, and the number of copies a whole number from 1. A
    // timeout may be 0 or have decimals but not be negative, and a width has to be a number. The
    // rows sit on both sides of these limits.
    const std::vector<Case> cases{
        {"port", "9100", true},     {"port", "1", true},         {"port", "65535", true},
        {"port", "0", false},       {"port", "65536", false},    {"port", "91.5", false},
        {"port", "abc", false},     {"port", "", false},         {"timeout", "0", true},
        {"timeout", "1,5", true},   {"timeout", "-1", false},    {"timeout", "soon", false},
        {"numberOfCopies", "1", true}, {"numberOfCopies", "0", false}, {"numberOfCopies", "1.5", false},
        {"width", "48", true},      {"width", "x", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + " '" + c.text + "'");
        GenControls controls = form(0);
        // Each row needs a code of its own, P1, P2 and so on: a deleted layout keeps its code, so
        // using one again would be refused for that reason.
        Field::setControlValue(controls, "P" + std::to_string(++n), "code");
        Field::setControlValue(controls, std::string("Printer"), "name");
        ASSERT_EQ(enter(controls, "type", std::string("StarPRNT")), "{CMD:UPDATE_CONTROLS}");
        // Both fields open at 0.0, which the save refuses. They get valid values first, so that
        // the field of the row is the only one that can fail.
        for (const std::string f : {"port", "numberOfCopies"})
            Field::setControlValue(controls, std::string(f == "port" ? "9100" : "1"), f);
        const std::string refused = enter(controls, c.field, c.text);
        EXPECT_EQ(refused.empty(), c.ok) << refused;
        const std::int64_t id = saveForm(controls, 0);
        EXPECT_EQ(id > 0, c.ok) << screen->lastError;
        // The field and the save have to refuse with the same text, so the user reads one message
        // whichever check comes first.
        if (!c.ok) EXPECT_EQ(screen->lastError, refused);
        if (id > 0) EXPECT_EQ(remove(id), id);
    }
}

TEST_F(SettingsLayoutTest, ANameLongerThanThirtyIsRefused) {
    GenControls controls = form(0);
    // One character over the limit; the 30 characters entered further down are the longest name
    // accepted.
    const std::string longName(31, 'n');
    const std::string refused = TS::lArgs("3007^Name must be <= {0} chars", {DynValue(int64_t{30})});
    EXPECT_EQ(enter(controls, "name", longName), refused);
    EXPECT_EQ(enter(controls, "name", std::string(30, 'n')), "");
    Field::setControlValue(controls, std::string("LONG"), "code");
    // Puts the long name in without running the field's reaction, so the refusal below comes from
    // the save.
    Field::setControlValue(controls, longName, "name");
    EXPECT_EQ(saveForm(controls, 0), 0);
    EXPECT_EQ(screen->lastError, refused);
    EXPECT_TRUE(stored().empty());
}

TEST_F(SettingsLayoutTest, ABuiltInPickGivesTheTemplateAndAStoredPickNothing) {
    const LookupCode other = storeLayout("OTHER", "Other", "PDF", "[\"other\"]");
    GenControls controls = form(0);
    Field::setControlValue(controls, std::string("PICKED"), "code");
    Field::setControlValue(controls, std::string("Picked"), "name");
    // Picking a stored layout changes nothing. Only a built-in id brings its template text, which
    // the save then writes into the new layout.
    EXPECT_EQ(enter(controls, "lookupTemplate", other.id), "");
    EXPECT_EQ(screen->pendingTemplateJson, "");
    EXPECT_EQ(enter(controls, "lookupTemplate", Store::templateId(2)), "{CMD:UPDATE_CONTROLS}");
    const std::int64_t id = saveForm(controls, 0);
    ASSERT_GT(id, 0) << screen->lastError;
    EXPECT_EQ(layoutOf("PICKED").valueComment.value_or(""),
              std::string(Store::templateOf(Store::templateId(2))->templateText()));
    // The next form starts afresh: its save leaves the template as it was.
    controls = form(other.id);
    // Opening a form clears the text waiting from the last pick. If it stayed, the save below
    // would put template 2 in place of OTHER's own text.
    EXPECT_EQ(screen->pendingTemplateJson, "");
    EXPECT_EQ(saveForm(controls, other.id), other.id);
    EXPECT_EQ(layoutOf("OTHER").valueComment.value_or(""), "[\"other\"]");
}

TEST_F(SettingsLayoutTest, TheJsonStepStoresOnceAndTheSaveUpdatesThatRecord) {
    test::RecordingPageHost page;
    // Sets in advance the value that the pushed page will hand back when it closes.
    page.answerPush(std::string("[\"edited\"]"));
    GenControls controls = form(0);
    // The step stores the new layout before its page opens, so the code has to be there first.
    EXPECT_EQ(enter(controls, "code", std::string("NEWJ")), "");
    GenControlPtr design = Field::getControl(controls, "button_designer");
    ASSERT_EQ(design->expandIcons.size(), 2u);
    EXPECT_EQ(answerOf(design->expandIcons[1].validate(controls, page.ref())), "");
    ASSERT_EQ(page.pushes.size(), 1u);
    const auto& route = std::get<GenFormArguments>(page.pushes[0].arguments);
    EXPECT_EQ(route.tableName, "LayoutJsonEditor");
    LookupCode made = layoutOf("NEWJ");
    // The route already carries the id of the stored record, so the store comes before the push.
    EXPECT_EQ(route.objectId, made.id);
    // No name has been entered yet, so the code is stored as the name.
    EXPECT_EQ(Store::alpha(made, 1), "NEWJ");
    EXPECT_EQ(made.valueComment.value_or(""), "[\"edited\"]");

    Field::setControlValue(controls, std::string("Named now"), "name");
    // The form was opened with id 0, yet the save answers the id made by the step: the screen
    // remembers that record. Otherwise a second layout with the same code would be attempted.
    EXPECT_EQ(saveForm(controls, 0), made.id) << screen->lastError;
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(Store::alpha(stored().front(), 1), "Named now");
    EXPECT_EQ(stored().front().valueComment.value_or(""), "[\"edited\"]");
}

TEST_F(SettingsLayoutTest, TheDesignerStepHandsTheTemplateOfANewLayout) {
    struct Case {
        std::string layoutText;
        bool withArgs;
    };
    // An empty template is passed on without arguments, which leaves the designer to choose its
    // own start; any text goes along as an argument.
    for (const Case& c : {Case{"", false}, Case{"[\"start\"]", true}}) {
        SCOPED_TRACE(c.layoutText);
        test::RecordingPageHost page;
        page.answerPush(std::string("[\"designed\"]"));
        GenControls controls = form(0);
        // Written straight into the working record that form(0) has just set up, so it has to come
        // after that call.
        screen->workingRecord()->valueComment = c.layoutText;
        EXPECT_EQ(answerOf(Field::getControl(controls, "button_designer")->validate(controls, page.ref())),
                  "{CMD:UPDATE_CONTROLS}");
        const auto& route = std::get<GenFormArguments>(page.pushes.at(0).arguments);
        EXPECT_EQ(route.tableName, "Layout Designer");
        EXPECT_EQ(route.getArgs.has_value(), c.withArgs);
        // The designed text waits in the screen until the form is saved; until then the store
        // stays empty.
        EXPECT_EQ(screen->pendingTemplateJson, "[\"designed\"]");
        EXPECT_TRUE(stored().empty());
    }
}

TEST_F(SettingsLayoutTest, AFailedStoreOfAStepIsShown) {
    const LookupCode mine = storeLayout("MINE", "Mine");
    // Refusing MINE has to wait until storeLayout has saved it. NEWJ is refused before any record
    // of that code exists.
    refuse("MINE");
    refuse("NEWJ");
    {
        test::RecordingPageHost page;
        page.answerPush(std::string("[\"designed\"]"));
        GenControls controls = form(mine.id);
        // Here the page opens and returns a text, and the failure comes when that text is stored
        // into the existing layout.
        const std::string answer = answerOf(Field::getControl(controls, "button_designer")->expandIcons[0].validate(controls, page.ref()));
        EXPECT_NE(answer.find("refused here"), std::string::npos) << answer;
    }
    {
        test::RecordingPageHost page;
        GenControls controls = form(0);
        EXPECT_EQ(enter(controls, "code", std::string("NEWJ")), "");
        const std::string answer = answerOf(Field::getControl(controls, "button_designer")->expandIcons[1].validate(controls, page.ref()));
        EXPECT_NE(answer.find("refused here"), std::string::npos) << answer;
        // For a new layout the store comes first, so its failure keeps the page from opening at
        // all.
        EXPECT_TRUE(page.pushes.empty());
    }
}

// The label fields' pick list as the text editor reads it.
class LabelFieldsStandIn : public GenListForm {
public:
    LabelFieldsStandIn() : GenListForm("SettingsLabelFields") {}
    // Only id 5 has a display text; "?" for the rest would show up in the clipboard if the screen
    // asked for another id.
    Task<std::string> genGetDropdownDisplay(GenRequest r) override {
        co_return r.objectId == 5 ? std::string("ITEM.name") : std::string("?");
    }
};

TEST_F(SettingsLayoutTest, AFieldPickGoesToTheClipboard) {
    GenListForm::registerForm(std::make_shared<LabelFieldsStandIn>(), true);
    std::vector<std::string> clipboard;
    // The writer is set on the class, not on one screen, and holds a reference to the local
    // vector, so it must be removed before this test ends.
    UiGenSettingsLayout::setClipboardWriter([&clipboard](const std::string& text) { clipboard.push_back(text); });
    GenControls controls = form(0);
    EXPECT_EQ(enter(controls, "lookupField", std::int64_t{5}), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(clipboard, std::vector<std::string>{"{{ITEM.name}}"});
    EXPECT_EQ(Field::getControl(controls, "textPaste")->label,
              TS::lArgs("3014^You can paste the text '{0}' in the Template JSON", {DynValue(std::string("{{ITEM.name}}"))}));
    // Picking nothing clears the hint but doesn't touch the clipboard, which still has its single
    // entry.
    EXPECT_EQ(enter(controls, "lookupField", std::int64_t{0}), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(Field::getControl(controls, "textPaste")->label, "");
    EXPECT_EQ(clipboard.size(), 1u);
    UiGenSettingsLayout::setClipboardWriter({});
    GenListForm::clearRegisteredFolderSpecific();
}

TEST_F(SettingsLayoutTest, ABuiltInTemplateOpensAsAReadOnlyPreview) {
    GenControls controls = form(Store::templateId(1));
    // A built-in template has no fields to edit: the single control is the designer, locked and
    // filled with the template's text.
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->controlType, GenControlType::layout_designer);
    EXPECT_EQ(controls[0]->fieldName, "standard_preview");
    EXPECT_TRUE(controls[0]->isReadOnly);
    EXPECT_EQ(controls[0]->layoutJson, std::string(Store::templateOf(Store::templateId(1))->templateText()));
    EXPECT_EQ(formTitle(Store::templateId(1)), TS::l("677^Layout"));
    // The local folder has templates 0 to 2, so index 3 is the first one outside. It gives a
    // single label and not an empty form.
    controls = form(Store::templateId(3));
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->label, TS::l("2907^Layout not found"));
}

TEST_F(SettingsLayoutTest, ALightFolderPrintsTheNamedLayout) {
    const auto savedFill = DocPdfHooks::fillLayout;
    const auto savedRender = DocPdfHooks::renderPdf;
    std::vector<std::string> printed;
    DocPdfHooks::fillLayout = [&printed](const Doc&, const std::string& text) -> Result<std::string> {
        printed.push_back(text);
        return text;
    };
    DocPdfHooks::renderPdf = [](const std::string&, const std::string&) { return std::string(); };
    // What an image edit of the designer stores, and a copy named like another's code.
    storeLayout("custom_layout_1700000000000", "", "PDF", "[\"edited image\"]");
    storeLayout("B_MINE", "Mine", "PDF", "[\"mine by name\"]");
    storeLayout("Mine", "Other", "PDF", "[\"mine by code\"]");
    // "Shared" is the code of one layout and the name of a later one: the earlier one wins, by
    // its code. "Blank" names a layout with no template, ahead of one coded "Blank".
    storeLayout("Shared", "First by code", "PDF", "[\"shared by code\"]");
    storeLayout("Z_LATER", "Shared", "PDF", "[\"shared by name\"]");
    storeLayout("A_BLANK", "Blank", "PDF", "");
    storeLayout("Blank", "", "PDF", "[\"blank by code\"]");
    // An empty setting gives the fallback template, which the rows below expect when nothing
    // usable is found.
    const std::string first = DocPdfHooks::templateText("");
    struct Case {
        std::string setting, want, layoutCode;
    };
    // The first layout whose code or name equals the setting wins: "Mine" finds B_MINE by its name
    // ahead of the layout coded "Mine". "Blank" finds A_BLANK, whose empty text makes the print
    // use the fallback although the settings page still shows A_BLANK. An empty layoutCode means
    // that a built-in is expected.
    const std::vector<Case> cases{
        {"custom_layout_1700000000000", "[\"edited image\"]", "custom_layout_1700000000000"},
        {"Mine", "[\"mine by name\"]", "B_MINE"},
        {"Other", "[\"mine by code\"]", "Mine"},
        {"Shared", "[\"shared by code\"]", "Shared"},
        {"Blank", first, "A_BLANK"},
        {"classic_description_amount", DocPdfHooks::templateText("classic_description_amount"), ""},
        {"nothing of that name", first, ""},
    };
    Doc doc;
    doc.id = 7;
    doc.journalId = "FAC";
    doc.number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        setSetting("STANDARD_LAYOUT_TEMPLATE", DynValue(c.setting), true);
        // Makes sure that the print will read the new value, so that a stale setting isn't
        // mistaken for a wrong choice of layout.
        ASSERT_EQ(FolderHooks::setting("STANDARD_LAYOUT_TEMPLATE", true).asString(), c.setting);
        // The list is shared by all rows, and the check below wants exactly one print for this
        // one.
        printed.clear();
        EXPECT_EQ(DocLDAO::createPdf(doc), "");
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed.front(), c.want);
        // The default-template page shows the very layout that printed.
        const std::int64_t shown = UiGenSettingsStandardLayout::_resolveTemplateId(c.setting);
        if (c.layoutCode.empty()) {
            EXPECT_TRUE(Store::isTemplateId(shown)) << shown;
        } else {
            EXPECT_EQ(shown, layoutOf(c.layoutCode).id);
        }
    }
    // The hooks are shared by the whole program, and the recording one refers to the local list,
    // so the saved ones go back before that list is destroyed.
    DocPdfHooks::fillLayout = savedFill;
    DocPdfHooks::renderPdf = savedRender;
}

}  // namespace ui_gen_settings_layout_test
}  // namespace neska
