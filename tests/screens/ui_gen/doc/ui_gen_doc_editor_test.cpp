/*
 * Tests the document editor screen from the outside: a test stores documents and rows, builds the
 * form, finds controls by field name, calls their handlers, then compares the answer, the held
 * document and the database. A handler answers with a text. When that text holds
 * "{CMD:REFRESH_ALL}", the test builds the form again and goes on with the new controls, because
 * the old list still shows the earlier state. The screen, its held document, the recording host
 * and the clock are shared by the steps of one test. Before building a different document, a test
 * resets the held one. The form registry, the row parent and the log level are static, so set-up
 * and tear-down bracket them around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/item_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "doc_screen_fixture.h"
#include "model/om_client/currency.h"
#include "base/services/date_tools.h"
#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "model/sheet/neska_sheet.h"
#include "screens/simple_form_generator/gen_control_sheet_cell.h"
#include "support/answer_of.h"
#include "base/tools/numeric_tools.h"
#include "support/recording_page_host.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "screens/ui_gen/doc/ui_gen_doc_row.h"
#include "screens/ui_gen/field/field.h"
#include "screens/ui_gen/field/field_analytics.h"
#include "screens/ui_gen/field/field_doc.h"
#include "screens/ui_gen/field/field_row.h"
#include "screens/ui_gen/gen_list_forms.h"

namespace neska {
namespace ui_gen_doc_editor_test {

using doc_screen_fixture::DocShape;
using test::answerOf;
using test::must;

// The editor over real folder databases, with the real row screen registered as "DocRow" and
// sharing the document the editor holds. The guard's clock is the test's.
class DocEditorTest : public doc_screen_fixture::DocScreenTest {
protected:
    // The registry is static, so entries left by an earlier test are cleared before this test's
    // two screens go in. Both must be registered, and the row parent set, before the first build,
    // as the editor embeds the row screen.
    void SetUp() override {
        DocScreenTest::SetUp();
        GenListForm::clearRegisteredAll();
        GenListForm::registerForm(screen);
        GenListForm::registerForm(rows);
        // The callback is stored in static state. A strong pointer in it would keep the screen
        // alive until the role is set again; with a weak one the callback gives null once the
        // screen is gone.
        std::weak_ptr<UiGenDoc> weak = screen;
        DocRowParent::set(DocRowParent::Role::backOffice, [weak] {
            std::shared_ptr<UiGenDoc> s = weak.lock();
            return s ? s->doc : nullptr;
        });
        // The clock is read through this fixture on each call, so a test moves time by changing
        // the field and never has to sleep.
        screen->nowMs = [this] { return now; };
        Journal invoices = *must(JournalLDAO::getByJournalIdSync("VF"));
        invoices.names = {"Invoices", "Factures"};
        ASSERT_EQ(JournalLDAO::justSaveSync(invoices), "");
        Item pen;
        pen.itemId = "PEN";
        pen.names = {"Blue pen"};
        pen.stockMethod = 1;
        pen.sysUId = "uid-editor-pen";
        ASSERT_EQ(ItemLDAO::justSaveSync(pen), "");
        // Read after the save, because nothing here gives the item an id before it.
        penId = pen.id;
    }
    // Undoes the static state before the base class tears down. The log level is put back because
    // the row dump test ends with it at 1, which would otherwise carry over to the tests that
    // follow.
    void TearDown() override {
        DocRowParent::set(DocRowParent::Role::backOffice, nullptr);
        GenListForm::clearRegisteredAll();
        LogService::logLevel = 5;
        DocScreenTest::TearDown();
    }

    // Asks the screen for its controls as a page would and waits for the answer. An id of 0 stands
    // for a new document; with a stored document already held, 0 keeps that one, unsaved changes
    // included.
    GenControls build(std::int64_t objectId) {
        GenRequest r;
        r.objectId = objectId;
        r.context = host.ref();
        return answerOf(screen->genFormGetControls(r));
    }
    // What the page shows after a handler asked it to fetch the form again.
    GenControls refetch(std::int64_t objectId) { return build(objectId); }
    // Runs a control's handler with the whole list, since handlers read and write other controls
    // too. A missing control is reported without ending the test, so the marker text is returned
    // instead of calling through null; a missing handler shows up when the caller compares that
    // text.
    std::string press(const GenControls& controls, const std::string& fieldName) {
        GenControlPtr c = Field::getControl(controls, fieldName);
        EXPECT_TRUE(c) << fieldName;
        if (!c || !c->validate) return "<no validate>";
        return answerOf(c->validate(controls, host.ref()));
    }
    // Keeps the named controls in page order and leaves out the row layout markers. rfind with
    // position 0 matches only a prefix, so a name holding "beginRow_" further on would stay.
    static std::vector<std::string> namesOf(const GenControls& controls) {
        std::vector<std::string> names;
        for (const GenControlPtr& c : controls)
            if (!c->fieldName.empty() && c->fieldName.rfind("beginRow_", 0) != 0 &&
                c->fieldName.rfind("finishRow_", 0) != 0)
                names.push_back(c->fieldName);
        return names;
    }
    // The cards between "cardsBegin" and "cardsEnd": (row id, index).
    static std::vector<std::pair<std::int64_t, int>> cardsOf(const GenControls& controls) {
        // A control between the markers that carries no card is listed as (-1, -1) rather than
        // skipped. A stray control there therefore breaks the comparison with the stored rows
        // instead of passing unseen.
        std::vector<std::pair<std::int64_t, int>> out;
        bool in = false;
        for (const GenControlPtr& c : controls) {
            if (c->fieldName == "cardsBegin") in = true;
            else if (c->fieldName == "cardsEnd") in = false;
            else if (in) out.emplace_back(c->genCard ? c->genCard->objectId : -1, c->genCard ? c->genCard->index : -1);
        }
        return out;
    }
    // Gives the stored rows in the same shape as cardsOf, with the row order in place of the card
    // index, so a plain == checks ids, numbering and sequence at once.
    static std::vector<std::pair<std::int64_t, int>> storedOf(const Doc& d) {
        std::vector<std::pair<std::int64_t, int>> out;
        for (const DocRow& r : must(DocRowLDAO::getListOfDocSync(d))) out.emplace_back(r.id, static_cast<int>(r.rowOrder));
        return out;
    }
    // Searches the cells of the totals sheet for a control by name and returns its label. The two
    // marker texts tell a missing sheet from a sheet without that cell, which the delivery journal
    // test relies on.
    static std::string total(const GenControls& controls, const std::string& name) {
        GenControlPtr viewer = Field::getControl(controls, "labelTotals");
        if (!viewer || !viewer->neskaSheet) return "<no totals>";
        for (const SheetRow& row : viewer->neskaSheet->data())
            for (const SheetCell& cell : row)
                if (GenControlPtr c = genControlOf(cell); c && c->fieldName == name) return c->label;
        return "<none>";
    }
    // Looks the card up by the row id in its field name, so the result doesn't depend on position.
    // It is null when there is no such control; callers that use it at once count on the row being
    // shown.
    static GenCardPtr card(const GenControls& controls, std::int64_t rowId) {
        GenControlPtr c = Field::getControl(controls, "card" + std::to_string(rowId));
        return c ? c->genCard : nullptr;
    }
    // Stores a document that is still being edited, with rows numbered from 1 and a quantity of 1
    // each, so the total quantity equals the row count: 51 rows give "51". A number of 0 means
    // that it has no number yet.
    Doc storedDoc(const std::string& journal, std::int64_t number, int rowCount) {
        DocShape s;
        s.journalId = journal;
        s.journalType = journal == "BL" ? "CD" : "CI";
        s.number = number;
        s.isEditing = true;
        Doc d = storeDoc(s);
        for (int i = 1; i <= rowCount; ++i) storeRow(d, i, "", 1);
        return d;
    }
    // An invoice of three stored rows with its form built at 10 s: the form, its rows as stored and
    // the card of the first.
    struct ThreeRows {
        // Taken before the first action, so a test can compare later states with the stored rows
        // as they were. The card pointer keeps only the card alive, not the control that showed
        // it, which the test on freed lists depends on.
        Doc doc;
        GenControls controls;
        std::vector<std::pair<std::int64_t, int>> stored;
        GenCardPtr first;
    };
    ThreeRows buildThreeRows(std::int64_t number) {
        ThreeRows built{storedDoc("VF", number, 3), {}, {}, nullptr};
        // Set before the build, because the tap guard counts from there: with the build at 10,000
        // a tap at 10,499 is ignored and one at 10,500 is taken.
        now = 10'000;
        built.controls = build(built.doc.id);
        built.stored = storedOf(built.doc);
        built.first = card(built.controls, built.stored[0].first);
        return built;
    }
    // The held document and the stored one agree on the totals the editor shows.
    void expectTotalsOfStore(const GenControls& controls) {
        // A failed ASSERT here leaves only this helper, and the calling test goes on. The document
        // is read again from the store, so the labels and the held amount are compared with saved
        // values and not with each other.
        ASSERT_TRUE(screen->doc);
        const Doc back = stored(screen->doc->id);
        EXPECT_EQ(total(controls, "vTotal"), NumericTools::formatFixed(back.amountToPay, 2));
        EXPECT_EQ(total(controls, "vQty"), NumericTools::removeZeroDecimals(must(DocLDAO::getTotalQtySync(back)), 4));
        EXPECT_DOUBLE_EQ(screen->doc->amountToPay, back.amountToPay);
    }

    // Shared with the static registry by the set-up, so the row form that the editor embeds is
    // this very object.
    std::shared_ptr<UiGenDocRow> rows = std::make_shared<UiGenDocRow>(GenListForms::docRow);
    // Passed as the context of builds and handlers. It records the forms that handlers open and
    // can hold one open until the test answers it.
    test::RecordingPageHost host;
    // Milliseconds. Tests that tap cards first set it to 10,000 and then only add to it.
    std::int64_t now = 0;
    std::int64_t penId = 0;
};

TEST_F(DocEditorTest, ANewDocumentOpensWithItsHeaderTheEmptyFrameAndTheRowEditor) {
    // With object id 0 there is no document to take a journal from, so the journal has to be
    // chosen on the screen before the build.
    screen->journalId = "VF";
    const GenControls controls = build(0);
    ASSERT_TRUE(screen->doc);
    EXPECT_EQ(screen->lastError, "");
    // The row editor needs the document stored.
    EXPECT_GT(screen->doc->id, 0);
    EXPECT_EQ(controls.at(1)->label, "Add in VF");
    EXPECT_EQ(controls.at(1)->textStyle->fontWeight, 700);
    EXPECT_EQ(controls.at(2)->label, DateTools::HHmm(screen->doc->date) + " (Invoices)");
    const std::vector<std::string> names = namesOf(controls);
    const std::vector<std::string> head = {"headerBegin", "thirdParty_id", "popupForm", "date", "paymentTerm",
                                           "dueDate", "agentCode", "currencyCode", "currencyRate", "comment",
                                           "popupFormEnd", "vatTotalsExcluded", "headerEnd", "cardsBegin", "cardsEnd",
                                           "row"};
    // Guards the range below: taking begin() + head.size() from a shorter list would be undefined
    // behaviour. Only the start of the form is fixed by this comparison; what follows the row
    // editor is checked by name.
    ASSERT_GE(names.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + head.size()), head);
    EXPECT_TRUE(Field::getControl(controls, "btnSaveRow"));
    EXPECT_TRUE(Field::getControl(controls, "btnDeleteRow"));
    EXPECT_FALSE(Field::getControl(controls, "btnAddRow"));
    // findControl gives a position, so this checks the order on the page: the row buttons stand
    // above the totals.
    EXPECT_LT(UiGenDoc::findControl(controls, "btnDeleteRow"), UiGenDoc::findControl(controls, "labelTotals"));
    EXPECT_TRUE(Field::getControl(controls, "btnPay"));
    EXPECT_TRUE(Field::getControl(controls, "btnSave"));
    // A customer invoice is due at the default term from its date.
    EXPECT_EQ(screen->doc->dueDate, must(DocLDAO::computeDueDate(screen->doc->date, "")));
    // Five totals for a journal that takes payments, the fixed widths kept.
    GenControlPtr totals = Field::getControl(controls, "labelTotals");
    ASSERT_TRUE(totals && totals->neskaSheet);
    EXPECT_EQ(totals->neskaSheet->titles().size(), 5u);
    EXPECT_EQ(totals->neskaSheet->columnsPixelWidths, (std::vector<double>{80, 90, 90, 90, 90}));
    EXPECT_EQ(total(controls, "tPaid"), TS::l("273^Paid"));
    EXPECT_EQ(total(controls, "vTotal"), "0.00");
    // The payments control is part of the form even when nothing is paid; it is only hidden. A new
    // document also opens with its row editor showing, so Pay refuses with a message and no form
    // is pushed.
    EXPECT_FALSE(Field::getControl(controls, "payments")->isVisible);
    EXPECT_EQ(press(controls, "btnPay"), TS::l("860^You must save or delete the row before adding a payment"));
    EXPECT_TRUE(host.pushes.empty());

    // Built again with object id 0: the held stored document and its unsaved change stay.
    const std::int64_t id = screen->doc->id;
    screen->doc->comment = "not saved yet";
    build(0);
    EXPECT_EQ(screen->doc->id, id);
    EXPECT_EQ(screen->doc->comment.value_or(""), "not saved yet");
}

// Whatever stops the build, the page gets exactly one control with the message in red, and
// lastError holds the same text. No half-built form is returned.
TEST_F(DocEditorTest, EveryFailureOfTheBuildIsTheRedErrorForm) {
    struct Case {
        const char* name;
        std::string journal;
        std::int64_t objectId;
        std::string kind;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no journal chosen", "", 0, "local-only", TS::l("853^You must select a journal first in the previous form")},
        {"a journal that is not there", "ZZ", 0, "local-only", "ERROR genFormGetControls: JournalId 'ZZ' not found"},
        {"a document that is not there", "VF", 987654, "local-only", "ERROR genFormGetControls: Doc id 987654 not found"},
        {"a DBF-bridged folder", "VF", 0, "peppol", "Documents cannot be added in a DBF-bridged folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets matter here. A build with id 0 keeps a stored document that is already held,
        // so without dropping it a case could reuse an earlier document and never reach its own
        // failure.
        setFolderKind(c.kind);
        screen->doc.reset();
        screen->journalId = c.journal;
        const GenControls controls = build(c.objectId);
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(controls[0]->label, c.message);
        // The colour is read as alpha, red, green, blue: FF FF 00 00 is opaque red.
        EXPECT_EQ(controls[0]->textStyle->color, 0xFFFF0000u);
        EXPECT_EQ(screen->lastError, c.message);
    }
    setFolderKind("local-only");
}

// Checks both sides of the limit: 50 rows still give one card each, while the 51st turns the whole
// set into a single list control with no cards and no Add row button.
TEST_F(DocEditorTest, FiftyRowsAreCardsAndFiftyOneAList) {
    const Doc fifty = storedDoc("VF", 0, 50);
    GenControls controls = build(fifty.id);
    // With number 0 the heading falls back to the record id after "#". The second document has
    // number 9 and shows "VF 9" without the sign.
    EXPECT_EQ(controls.at(1)->label, "VF #" + std::to_string(fifty.id) + " - " + DateTools::ddMMyy(fifty.date));
    const auto cards = cardsOf(controls);
    ASSERT_EQ(cards.size(), 50u);
    EXPECT_EQ(cards, storedOf(fifty));
    EXPECT_TRUE(Field::getControl(controls, "btnAddRow"));
    GenControlPtr first = Field::getControl(controls, "card" + std::to_string(cards[0].first));
    EXPECT_EQ(first->childTableName, "DocRow");
    EXPECT_TRUE(first->genCard->isDraggable);
    ASSERT_EQ(first->genCard->actions.size(), 2u);
    EXPECT_EQ(first->genCard->actions[0].label, TS::l("865^Insert\nrow"));
    EXPECT_EQ(first->genCard->actions[1].label, TS::l("866^Delete\nrow"));
    EXPECT_EQ(answerOf(first->refresh(cards[0].first)), std::optional<std::string>("{CMD:REFRESH_ALL}"));

    const Doc many = storedDoc("VF", 9, 51);
    // The first document is let go so that the second build starts from the store.
    screen->doc.reset();
    controls = build(many.id);
    EXPECT_EQ(controls.at(1)->label, "VF 9 - " + DateTools::ddMMyy(many.date));
    EXPECT_TRUE(cardsOf(controls).empty());
    EXPECT_FALSE(Field::getControl(controls, "btnAddRow"));
    GenControlPtr list;
    for (const GenControlPtr& c : controls)
        if (c->controlType == GenControlType::list) list = c;
    ASSERT_TRUE(list);
    EXPECT_EQ(list->childTableName, "DocRow");
    EXPECT_EQ(list->parentId, many.id);
    // The list's handler takes a row id: 0 is refused with a text, while a non-zero id gets an
    // empty answer, which means no message.
    EXPECT_EQ(answerOf(list->select(host.ref(), 0)), std::optional<std::string>("Access denied"));
    EXPECT_EQ(answerOf(list->select(host.ref(), 5)), std::optional<std::string>(""));
    EXPECT_EQ(total(controls, "vQty"), "51");
}

TEST_F(DocEditorTest, TheSummaryLineFollowsTheControls) {
    // The summary leaves the currency out when it is the company's, so the company currency must
    // be known for the EUR and USD cases to differ.
    setSetting("COMPANY_CURRID", DynValue(std::string("EUR")), true);
    Currency usd;
    usd.code = "USD";
    usd.rate = 1.23456;
    ASSERT_EQ(CurrencyLDAO::save(usd), "");
    // Currencies are cached, so the cache is emptied to let the lookups below find the USD just
    // saved.
    CurrencyLDAO::clearCache();
    const Doc d = storedDoc("VF", 3, 0);
    // One build serves all the cases. Each sets all four values again, so nothing typed for one
    // case leaks into the next.
    const GenControls controls = build(d.id);
    struct Case {
        const char* name;
        std::string currency;
        std::string rate;
        std::string comment;
        std::string agent;
        std::string expected;
    };
    const std::string date = "date: " + DateTools::ddMMyy(d.date);
    // The rate is shown without trailing zeros: "1.25000" becomes "(1.25)". An empty currency
    // counts as the company's and adds nothing, and the comment starts on a line of its own.
    const std::vector<Case> cases = {
        {"the company currency", "EUR", "1", "", "", date},
        {"another currency", "USD", "1.25000", "", "", date + " - USD (1.25)"},
        {"no currency: the company's", "", "", "", "", date},
        {"an agent and a comment", "EUR", "1", "call first", "A1",
         date + " - agent: A1 - \ncomment: call first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field::getControl(controls, FieldDoc::kCurrencyCode)->value = GenValue(c.currency);
        Field::getControl(controls, FieldDoc::kCurrencyRate)->value = GenValue(c.rate);
        Field::getControl(controls, FieldDoc::kComment)->value = GenValue(c.comment);
        Field::getControl(controls, FieldDoc::kAgentCode)->value = GenValue(c.agent);
        EXPECT_EQ(press(controls, "popupForm"), "{CMD:UPDATE_CONTROLS}");
        EXPECT_EQ(Field::stringGet(controls, "popupForm"), c.expected);
    }

    // The header's analytic codes, joined by "/".
    GenControls withAnalytics = controls;
    withAnalytics.push_back(Field::stringControl(FieldAnalytics::fieldNameOf(0), "", 0, "NORTH"));
    withAnalytics.push_back(Field::stringControl(FieldAnalytics::fieldNameOf(1), "", 0, "SHOP"));
    EXPECT_EQ(UiGenDoc::setPopupFormSummary(withAnalytics, *screen->doc),
              date + " - agent: A1 - " + TS::l("124^analytics") + ": NORTH/SHOP - \ncomment: call first");

    // The currency and rate validators: the rate keeps its five decimals.
    struct Check {
        const char* field;
        std::string value;
        std::string answer;
    };
    // A refusal is a non-empty text and an accepted value an empty one. The order counts for the
    // rate: choosing USD overwrites it, and the rate cases after it then set their own.
    const std::vector<Check> checks = {
        {FieldDoc::kCurrencyCode, "", TS::l("861^cannot be empty")},
        {FieldDoc::kCurrencyCode, "XXX", TS::lArgs("863^{0} not found", {DynValue(std::string("XXX"))})},
        {FieldDoc::kCurrencyCode, "USD", ""},
        {FieldDoc::kCurrencyRate, "0", TS::l("864^must be > 0")},
        {FieldDoc::kCurrencyRate, "-1", TS::l("864^must be > 0")},
        {FieldDoc::kCurrencyRate, "1.5", ""},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        if (std::string(c.field) == FieldDoc::kCurrencyRate) Field::getControl(controls, c.field)->value = GenValue(c.value);
        else Field::getControl(controls, c.field)->value = GenValue(c.value);
        EXPECT_EQ(press(controls, c.field), c.answer);
        if (c.value == "USD") {
            // Choosing a currency copies its stored rate into the rate control. 1.23456 has to
            // come back whole, as rounding it to two or four decimals would change the amounts
            // converted with it.
            EXPECT_EQ(Field::stringGet(controls, FieldDoc::kCurrencyRate), "1.23456");
            EXPECT_DOUBLE_EQ(FieldDoc::currencyRateGet(controls), 1.23456);
        }
    }
}

// The two refused values, no third party and an unknown id, must leave the stored C1 untouched. An
// accepted one is written to the database at once, without the Save button.
TEST_F(DocEditorTest, TheThirdPartyIsCheckedStoredAndGivesTheDueDateOfACustomerInvoice) {
    const Doc d = storedDoc("VF", 4, 0);
    GenControls controls = build(d.id);
    Field::lookupSet(controls, 0, FieldDoc::kThirdParty_id);
    EXPECT_EQ(press(controls, FieldDoc::kThirdParty_id), TS::l("861^cannot be empty"));
    Field::lookupSet(controls, 987654, FieldDoc::kThirdParty_id);
    EXPECT_EQ(press(controls, FieldDoc::kThirdParty_id), TS::l("862^not found"));
    EXPECT_EQ(stored(d.id).thirdPartyId, "C1");

    const ThirdParty martin = *must(ThirdPartyLDAO::getByThirdPartyIdSync("C2"));
    // This date is put only into the form and is not saved first. The due date checked below
    // therefore has to come from the typed date, not from the stored one.
    const DateTime typed = DateTime::local(2025, 6, 10, 9, 0);
    Field::dateSet(controls, typed, FieldDoc::kDate);
    Field::lookupSet(controls, martin.id, FieldDoc::kThirdParty_id);
    EXPECT_EQ(press(controls, FieldDoc::kThirdParty_id), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(stored(d.id).thirdPartyId, "C2");
    EXPECT_EQ(screen->doc->thirdPartyId, "C2");
    // No term of its own and no default: the due date from the date in the form.
    EXPECT_EQ(FieldDoc::dueDateGet(controls), must(DocLDAO::computeDueDate(typed, "")));
    EXPECT_NE(Field::stringGet(controls, "popupForm").find(TS::l("856^due")), std::string::npos);
}

// Follows one document through three endings of the row editor: saved, dropped and refused. After
// the first two the editor closes and the cards and totals must match the store; after the third
// it stays open and the stored rows don't change.
TEST_F(DocEditorTest, AddSaveAndDeleteRowKeepTheCardsAndTotalsWithTheStore) {
    const Doc d = storedDoc("VF", 5, 0);
    GenControls controls = build(d.id);
    EXPECT_TRUE(cardsOf(controls).empty());
    // The answer holds two commands: where the focus goes and that the form is to be fetched
    // again. In the new form the row editor takes the place of the Add row button, so only one row
    // can be entered at a time.
    EXPECT_EQ(press(controls, "btnAddRow"), "{CMD:FOCUS=rowItem_id}{CMD:REFRESH_ALL}");
    controls = refetch(d.id);
    EXPECT_FALSE(Field::getControl(controls, "btnAddRow"));
    ASSERT_TRUE(Field::getControl(controls, "row"));
    // Save and Pay wait for the row.
    EXPECT_EQ(press(controls, "btnPay"), TS::l("860^You must save or delete the row before adding a payment"));

    // The user picks the item: the value changes, the previous value is the editor's.
    Field::getControl(controls, FieldRow::kItem_id)->value = GenValue(penId);
    // Picking the item fills in other fields of the row, here its name, so the answer is to update
    // the controls and not to rebuild the form, which would lose what was typed.
    EXPECT_EQ(press(controls, FieldRow::kItem_id), "{CMD:UPDATE_CONTROLS}");
    EXPECT_EQ(FieldRow::nameGet(controls), "Blue pen");
    Field::getControl(controls, FieldRow::kQty)->value = GenValue(std::string("2.5"));
    Field::getControl(controls, FieldRow::kUnitPrice)->value = GenValue(std::string("10"));
    EXPECT_EQ(press(controls, "btnSaveRow"), "{CMD:FOCUS=btnAddRow}{CMD:REFRESH_ALL}");
    controls = refetch(d.id);
    EXPECT_FALSE(Field::getControl(controls, "row"));
    EXPECT_TRUE(Field::getControl(controls, "btnAddRow"));
    ASSERT_EQ(cardsOf(controls).size(), 1u);
    EXPECT_EQ(cardsOf(controls), storedOf(d));
    EXPECT_EQ(total(controls, "vQty"), "2.5");
    EXPECT_GT(screen->doc->amountToPay, 0.0);
    expectTotalsOfStore(controls);

    // A row entered and dropped stores nothing.
    EXPECT_EQ(press(controls, "btnAddRow"), "{CMD:FOCUS=rowItem_id}{CMD:REFRESH_ALL}");
    controls = refetch(d.id);
    Field::getControl(controls, FieldRow::kName)->value = GenValue(std::string("dropped"));
    EXPECT_EQ(press(controls, "btnDeleteRow"), "{CMD:FOCUS=btnAddRow}{CMD:REFRESH_ALL}");
    controls = refetch(d.id);
    EXPECT_FALSE(Field::getControl(controls, "row"));
    EXPECT_EQ(storedOf(d).size(), 1u);
    expectTotalsOfStore(controls);

    // A row that cannot be saved keeps the editor open with the row screen's message.
    press(controls, "btnAddRow");
    controls = refetch(d.id);
    // No item has this id, so the save fails. The answer is then a message and not a command, and
    // the test stays on the same list because the form isn't fetched again.
    Field::lookupSet(controls, 987654, FieldRow::kItem_id);
    EXPECT_EQ(press(controls, "btnSaveRow"), "Item id 987654 not found");
    EXPECT_TRUE(Field::getControl(controls, "row"));
    EXPECT_EQ(storedOf(d).size(), 1u);
}

// Walks the clock through insert, delete and move on three rows. After each step that acts, the
// form is built again and its cards must equal the stored rows, with the numbers running from 1
// without gaps.
TEST_F(DocEditorTest, InsertDeleteAndMoveStoreFirstRenumberTheCardsAndKeepTheGuard) {
    const ThreeRows built = buildThreeRows(6);
    const Doc& d = built.doc;
    GenControls controls = built.controls;
    const std::vector<std::pair<std::int64_t, int>>& before = built.stored;
    const GenCardPtr first = built.first;
    ASSERT_TRUE(first);

    // Less than 500 ms after the build: ignored.
    now += 499;
    EXPECT_EQ(answerOf(first->actions[0].onPressed()), "");
    EXPECT_EQ(storedOf(d), before);

    // Now 10,500, exactly 500 ms after the build: the same tap is taken, so the limit itself
    // already counts as waited out.
    now += 1;
    EXPECT_EQ(answerOf(first->actions[0].onPressed()), "{CMD:REFRESH_ALL}");
    controls = refetch(d.id);
    std::vector<std::pair<std::int64_t, int>> after = storedOf(d);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(cardsOf(controls), after);
    // The blank row goes in front of the tapped one. The old first row moves from place 1 to 2 and
    // the old third from 3 to 4, and the blank card stands directly after the opening marker.
    EXPECT_EQ(after[1].first, before[0].first);
    EXPECT_EQ(after[3].first, before[2].first);
    EXPECT_EQ(UiGenDoc::findControl(controls, "card" + std::to_string(after[0].first)),
              UiGenDoc::findControl(controls, "cardsBegin") + 1);

    // A double tap on delete: the second within 500 ms does nothing.
    now += 600;
    const GenCardPtr blank = card(controls, after[0].first);
    EXPECT_EQ(answerOf(blank->actions[1].onPressed()), "{CMD:REFRESH_ALL}");
    // The first delete was at 11,100 and this tap comes at 11,200. It is aimed at a different
    // card, the old first row, which is what now lies under the finger; without the guard a double
    // tap would delete a real row.
    now += 100;
    const GenControls shown = refetch(d.id);
    EXPECT_EQ(answerOf(card(shown, before[0].first)->actions[1].onPressed()), "");
    controls = shown;
    EXPECT_EQ(storedOf(d), before);
    EXPECT_EQ(cardsOf(controls), before);
    expectTotalsOfStore(controls);

    // Card 1 dropped on card 3; a card dropped on itself does nothing; moves are not guarded.
    const GenCardPtr one = card(controls, before[0].first);
    const GenCardPtr three = card(controls, before[2].first);
    // The handler belongs to the card dropped on and its argument is the card being dragged. The
    // clock hasn't moved since the ignored tap, so a guarded move would be ignored here too.
    EXPECT_EQ(answerOf(one->onDrop(one)), "");
    EXPECT_EQ(answerOf(three->onDrop(one)), "{CMD:REFRESH_ALL}");
    controls = refetch(d.id);
    after = storedOf(d);
    // Row 1 takes the place of row 3, and the rows in between close up: the order 1, 2, 3 becomes
    // 2, 3, 1, numbered again from 1.
    EXPECT_EQ(after, (std::vector<std::pair<std::int64_t, int>>{
                         {before[1].first, 1}, {before[2].first, 2}, {before[0].first, 3}}));
    EXPECT_EQ(cardsOf(controls), after);
    expectTotalsOfStore(controls);
}

// The handlers of a build's controls do not keep the editor that holds those controls: once a
// later build took its place and the page let the list go, the list is freed, and a row action of
// a card still held from it does nothing.
TEST_F(DocEditorTest, AnEarlierBuildsListIsFreedOnceALaterBuildTookItsPlace) {
    ThreeRows built = buildThreeRows(6);
    const Doc& d = built.doc;
    const std::vector<std::pair<std::int64_t, int>>& before = built.stored;
    const GenCardPtr first = built.first;
    ASSERT_TRUE(first);
    // Weak pointers let the test see whether the controls are freed without keeping them alive
    // itself.
    const std::vector<std::weak_ptr<GenControl>> earlier(built.controls.begin(), built.controls.end());

    const GenControls later = build(d.id);
    // Drops the test's own references to the earlier list. A control that still lives after this
    // is held by something else, such as a handler that captured the list it belongs to.
    built.controls.clear();
    size_t alive = 0;
    for (const std::weak_ptr<GenControl>& c : earlier) alive += c.expired() ? 0 : 1;
    EXPECT_EQ(alive, 0u);
    // Moves past the guard, so the empty answer below can only come from the list being gone and
    // not from a tap that came too early.
    now += 600;
    EXPECT_EQ(answerOf(first->actions[0].onPressed()), "");
    EXPECT_EQ(storedOf(d), before);
    // The later build's own cards still act.
    EXPECT_EQ(answerOf(card(later, before[0].first)->actions[0].onPressed()), "{CMD:REFRESH_ALL}");
    EXPECT_EQ(storedOf(d).size(), before.size() + 1);
}

TEST_F(DocEditorTest, WhenTheCardsDisagreeAfterTheStoreChangedTheyAreBuiltAgainFromIt) {
    const Doc d = storedDoc("VF", 7, 3);
    now = 10'000;
    GenControls controls = build(d.id);
    const std::vector<std::pair<std::int64_t, int>> before = storedOf(d);
    // Someone else's card list: the third card is gone from the page's list.
    GenControls& live = controls;
    const GenCardPtr first = card(live, before[0].first);
    const GenCardPtr third = card(live, before[2].first);
    // The store has this row at 3, so an index of 7 makes the page's cards disagree with it once
    // the rows are renumbered.
    third->index = 7;
    now += 1000;
    const std::string answer = answerOf(first->actions[1].onPressed());
    // After row 1 is deleted, the stored third row has order 2 and its card doesn't match, hence
    // "rowOrder 2" in the message. Only the start of the text is compared. The delete itself is
    // already stored, which is why two rows remain and the next build is correct.
    EXPECT_EQ(answer.rfind("ERROR _deleteRowCard(rowOrder 1): rowOrder 2 control[", 0), 0u) << answer;
    controls = refetch(d.id);
    const std::vector<std::pair<std::int64_t, int>> after = storedOf(d);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(cardsOf(controls), after);
    expectTotalsOfStore(controls);
}

TEST_F(DocEditorTest, PayOpensThePaymentFormAndTheHeldDocumentTakesTheStoredPayments) {
    const Doc d = storedDoc("VF", 8, 1);
    GenControls controls = build(d.id);
    ASSERT_TRUE(Field::getControl(controls, "btnPay"));
    // What the payment form stores while it is open.
    host.holdNextWait();
    GenControlPtr pay = Field::getControl(controls, "btnPay");
    test::SharedAnswer<std::string> answer;
    // Spawned rather than awaited: the handler can't finish before the held form is answered
    // further down, so waiting for it here would never end.
    spawn(test::keepAnswer(pay->validate(controls, host.ref()), answer), [](const std::string&) {});
    ASSERT_EQ(host.heldCount(), 1u);
    // One action at a time: Add row waits for the payment form.
    EXPECT_EQ(press(controls, "btnAddRow"), "");
    EXPECT_TRUE(cardsOf(controls).size() == 1u);
    // Works on a fresh copy from the store, as the payment form would, and leaves the held
    // document alone. The later checks on the held document then show that the editor read the
    // payment back itself.
    Doc paid = stored(d.id);
    paid.amountPaid = 30;
    ASSERT_EQ(DocLDAO::justSaveSync(paid), "");
    storePayment(paid, "CASH", 30);
    host.answerHeldPush(std::string("REFRESH"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "{CMD:REFRESH_ALL}");
    ASSERT_EQ(host.pushes.size(), 1u);
    EXPECT_EQ(std::get<GenFormArguments>(host.pushes[0].arguments).tableName, "PosPayments");
    EXPECT_EQ(std::get<GenFormArguments>(host.pushes[0].arguments).objectId, d.id);
    EXPECT_EQ(screen->doc->amountPaid, 30);
    ASSERT_EQ(screen->doc->docPayments().size(), 1u);
    EXPECT_EQ(screen->doc->docPayments()[0].amount, 30);
    controls = build(d.id);
    EXPECT_EQ(total(controls, "vPaid"), "30.00");
    EXPECT_TRUE(Field::getControl(controls, "payments")->isVisible);
    EXPECT_NE(Field::getControl(controls, "payments")->label.find("CASH"), std::string::npos);
}

// Checks which buttons and totals a document gets. A deleted one loses Save and Pay, and its
// delete button reads Undelete. The delivery journal keeps Save but has no Pay and no paid column,
// so its titles drop from five to four.
TEST_F(DocEditorTest, ADeletedDocumentOffersOnlyUndeleteAndTotalsFollowTheJournal) {
    Doc gone = storedDoc("VF", 9, 1);
    gone.deleted = true;
    ASSERT_EQ(DocLDAO::justSaveSync(gone), "");
    GenControls controls = build(gone.id);
    GenControlPtr undelete = Field::getControl(controls, "btnDelete");
    ASSERT_TRUE(undelete);
    EXPECT_EQ(undelete->label, TS::l("75^Undelete"));
    EXPECT_FALSE(Field::getControl(controls, "btnSave"));
    EXPECT_FALSE(Field::getControl(controls, "btnPay"));

    // A delivery journal without payments: four totals, no payment detail, no Pay.
    const Doc delivery = storedDoc("BL", 2, 0);
    storeRow(delivery, 1, "", 3.5);
    storeRow(delivery, 2, "", 0);
    screen->doc.reset();
    controls = build(delivery.id);
    EXPECT_EQ(Field::getControl(controls, "labelTotals")->neskaSheet->titles().size(), 4u);
    EXPECT_EQ(total(controls, "vPaid"), "<none>");
    EXPECT_EQ(total(controls, "vQty"), "3.5");
    EXPECT_FALSE(Field::getControl(controls, "payments")->isVisible);
    EXPECT_FALSE(Field::getControl(controls, "btnPay"));
    EXPECT_TRUE(Field::getControl(controls, "btnSave"));
}

// A deleted document is shown, not edited: no row can be added, its cards do nothing, its fields
// are read-only, and only Undelete is offered.
TEST_F(DocEditorTest, ADeletedDocumentIsReadOnly) {
    Doc gone = storedDoc("VF", 11, 2);
    gone.deleted = true;
    ASSERT_EQ(DocLDAO::justSaveSync(gone), "");
    const GenControls controls = build(gone.id);
    ASSERT_TRUE(screen->doc);
    EXPECT_FALSE(Field::getControl(controls, "btnAddRow"));
    EXPECT_FALSE(Field::getControl(controls, "row"));
    EXPECT_FALSE(Field::getControl(controls, "btnSaveRow"));
    EXPECT_FALSE(Field::getControl(controls, "btnSave"));
    EXPECT_FALSE(Field::getControl(controls, "btnPay"));
    ASSERT_EQ(cardsOf(controls).size(), 2u);
    for (const auto& [rowId, index] : cardsOf(controls)) {
        SCOPED_TRACE(rowId);
        const GenControlPtr c = Field::getControl(controls, "card" + std::to_string(rowId));
        ASSERT_TRUE(c && c->genCard);
        // The rows stay visible, but each way to change them is taken off the card: no actions, no
        // dragging and an empty drop handler, so nothing can be called by mistake.
        EXPECT_TRUE(c->genCard->actions.empty());
        EXPECT_FALSE(c->genCard->isDraggable);
        EXPECT_FALSE(c->genCard->onDrop);
        // Tapping the card opens no row form.
        EXPECT_EQ(c->childTableName, "");
    }
    for (const char* name : {"thirdParty_id", "date", "paymentTerm", "dueDate", "agentCode", "currencyCode",
                             "currencyRate", "comment", "vatTotalsExcluded"}) {
        SCOPED_TRACE(name);
        const GenControlPtr c = Field::getControl(controls, name);
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->isReadOnly);
    }
    const GenControlPtr undelete = Field::getControl(controls, "btnDelete");
    ASSERT_TRUE(undelete);
    EXPECT_EQ(undelete->label, TS::l("75^Undelete"));

    // A save that comes anyway is refused and stores nothing.
    GenControls typed = controls;
    Field::stringSet(typed, "typed", FieldDoc::kComment);
    GenRequest r;
    r.objectId = gone.id;
    r.controls = typed;
    r.fromSaveButton = true;
    r.context = host.ref();
    // The save reports failure as 0 and leaves the reason in lastError. The checks after it cover
    // both the store and the held document, because a changed held document would be written by a
    // later save.
    EXPECT_EQ(answerOf(screen->genFormSave(r)), 0);
    EXPECT_EQ(screen->lastError, "This document is deleted: undelete it before changing it.");
    EXPECT_TRUE(stored(gone.id).deleted);
    EXPECT_EQ(stored(gone.id).comment.value_or(""), "");
    EXPECT_EQ(screen->doc->comment.value_or(""), "");
}

// A termination that is refused leaves the held document as it was: the next row save stores the
// document's earlier values, not those of the refused save.
TEST_F(DocEditorTest, ARefusedTerminationLeavesTheHeldDocumentAsItWas) {
    Journal orders;
    orders.journalId = "CDE";
    orders.names = {"Orders"};
    orders.type = "CO";
    orders.warehouseCode = "W1";
    // The same third party as the order below. An order still on the journal's counter-sale client
    // can't be registered, and this is what makes the save fail.
    orders.counterSaleThirdPartyId = "CASH";
    orders.sysUId = "uid-editor-cde";
    ASSERT_EQ(JournalLDAO::justSaveSync(orders), "");
    thirdParty("CASH", "Counter");
    DocShape s;
    s.journalId = "CDE";
    s.journalType = "CO";
    s.thirdPartyId = "CASH";
    s.yourReference = "REF-1";
    s.isEditing = true;
    const Doc order = storeDoc(s);

    GenControls controls = build(order.id);
    // Two changes that exist only in the controls. If the refused save had already copied them
    // into the held document, the row save further down would write them to the store.
    Field::stringSet(controls, "refused", FieldDoc::kComment);
    Field::stringSet(controls, "REF-2", FieldDoc::kYourReference);
    GenRequest r;
    r.objectId = order.id;
    r.controls = controls;
    r.fromSaveButton = true;
    r.context = host.ref();
    EXPECT_EQ(answerOf(screen->genFormSave(r)), 0);
    EXPECT_EQ(screen->lastError, TS::l("1400^You have to define the client before to register the order"));
    ASSERT_TRUE(screen->doc);
    EXPECT_EQ(screen->doc->comment.value_or(""), "");
    EXPECT_EQ(screen->doc->yourReference, "REF-1");

    // A row saved in the editor stores its document too.
    EXPECT_EQ(press(controls, "btnAddRow"), "{CMD:FOCUS=rowItem_id}{CMD:REFRESH_ALL}");
    controls = refetch(order.id);
    Field::getControl(controls, FieldRow::kName)->value = GenValue(std::string("Cake"));
    Field::getControl(controls, FieldRow::kQty)->value = GenValue(std::string("2"));
    EXPECT_EQ(press(controls, "btnSaveRow"), "{CMD:FOCUS=btnAddRow}{CMD:REFRESH_ALL}");
    ASSERT_EQ(storedOf(order).size(), 1u);
    const Doc back = stored(order.id);
    EXPECT_EQ(back.comment.value_or(""), "");
    EXPECT_EQ(back.yourReference, "REF-1");
    // The number is still 0 and the document still being edited, so neither the refused save nor
    // the row save has registered the order.
    EXPECT_EQ(back.number, 0);
    EXPECT_TRUE(back.isEditing);
}

TEST_F(DocEditorTest, TheRowDumpRunsOnlyAtDebugLevel) {
    const Doc d = storedDoc("VF", 10, 2);
    now = 10'000;
    // The quiet level goes first. The log text is searched as a whole, so a dump written at level
    // 1 would still be found when level 5 is checked after it.
    for (int level : {5, 1}) {
        SCOPED_TRACE(level);
        LogService::logLevel = level;
        screen->doc.reset();
        GenControls controls = build(d.id);
        now += 1000;
        // Read again in each pass, because the insert of the first pass puts a new row in front:
        // the second pass starts with three rows and taps the blank one.
        const std::vector<std::pair<std::int64_t, int>> rowsNow = storedOf(d);
        EXPECT_EQ(answerOf(card(controls, rowsNow[0].first)->actions[0].onPressed()), "{CMD:REFRESH_ALL}");
        EXPECT_EQ(logText().find("----- displayRowsInDoc -----") != std::string::npos, level == 1);
    }
    // The action itself is logged with the row's order number, while the name searched for on the
    // next line must not appear anywhere in the log.
    EXPECT_NE(logText().find("Action Insert row 1"), std::string::npos);
    EXPECT_EQ(logText().find("Garage Dupont"), std::string::npos);
}

}  // namespace ui_gen_doc_editor_test
}  // namespace neska
