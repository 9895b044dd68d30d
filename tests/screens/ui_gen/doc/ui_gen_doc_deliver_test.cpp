/*
 * Checks how an order becomes a delivery: the form proposes a quantity for the rows or sizes still
 * open, the user may change them, and the generate button creates the delivery document and raises
 * the delivered quantities on the order. The tests follow that path, from a stored order through
 * build, type and check to generate, then read both documents back from the store. Refusals are
 * checked the same way, by comparing the document count and the order's row before and after. A
 * page host that parks its background job makes it possible to press the button again while a
 * generation is pending.
 */
#include <gtest/gtest.h>

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc_ops_fixture.h"
#include "logic/services/use.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/simple_form_generator/gen_list_form.h"
#include "screens/ui_gen/doc/ui_gen_doc_deliver.h"
#include "screens/ui_gen/field/field.h"
#include "support/answer_of.h"
#include "support/recording_page_host.h"

namespace neska {
namespace ui_gen_doc_deliver_test {

using test::answerOf;

// A page whose background job waits until the test lets it run, on the test's thread.
class HeldJobHost : public test::RecordingPageHost {
public:
    // Replaces the recording version without touching backgroundJobs, so that counter stays at 0
    // for a held page.
    Task<void> runInBackground(std::function<void()> job) override { return heldJob(this, std::move(job)); }
    // The handle is cleared before the coroutine resumes. A second call then does nothing, and a
    // job parked during the resume is not wiped afterwards.
    void release() {
        if (std::coroutine_handle<> c = std::exchange(waiting_, {})) c.resume();
    }
    bool holding() const { return static_cast<bool>(waiting_); }

private:
    // Awaiter that suspends unconditionally and leaves the coroutine's handle with the host. There
    // is room for one handle, so a second job parked before release() would replace the first.
    struct Wait {
        HeldJobHost* host;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> c) noexcept { host->waiting_ = c; }
        void await_resume() const noexcept {}
    };
    // Host and job are parameters, so the coroutine frame holds them across the suspension. The
    // job runs on whichever thread calls release().
    static Task<void> heldJob(HeldJobHost* host, std::function<void()> job) {
        co_await Wait{host};
        job();
    }
    std::coroutine_handle<> waiting_;
};

class DocDeliverTest : public doc_ops_fixture::DocOpsTest {
protected:
    // Units come before the item that refers to them. The second argument is the number of
    // decimals: none for PCE, three for KG. The item made here is itself called PCE.
    void SetUp() override {
        DocOpsTest::SetUp();
        unit("PCE", 0);
        unit("KG", 3);
        item("PCE", "PCE");
        screen = std::make_shared<UiGenDocDeliver>();
    }

    GenControls build(std::int64_t id) {
        GenRequest r;
        r.objectId = id;
        return answerOf(screen->genFormGetControls(r));
    }
    // Collects the quantity inputs in form order. A whole-number input starts with iqty-, one with
    // decimals with fqty-.
    static std::vector<std::string> qtyNames(const GenControls& controls) {
        std::vector<std::string> out;
        for (const GenControlPtr& c : controls)
            if (c->fieldName.starts_with("iqty-") || c->fieldName.starts_with("fqty-")) out.push_back(c->fieldName);
        return out;
    }
    static std::string text(const GenControls& controls, const std::string& name) {
        const GenControlPtr c = Field::getControl(controls, name);
        return c ? c->value.toText() : "<none>";
    }
    // Stores the text as typed without validating it; check() does that. A failed ASSERT here
    // leaves this helper, not the calling test.
    static void type(const GenControls& controls, const std::string& name, const std::string& typed) {
        const GenControlPtr c = Field::getControl(controls, name);
        ASSERT_TRUE(c) << name;
        c->value = GenValue(typed);
    }
    static std::string check(const GenControls& controls, const std::string& name) {
        const GenControlPtr c = Field::getControl(controls, name);
        // EXPECT instead of ASSERT, since a gtest ASSERT cannot be used in a function that returns
        // a value. The return line therefore tests the same condition again before calling
        // validate.
        EXPECT_TRUE(c && c->validate) << name;
        return c && c->validate ? answerOf(c->validate(controls, PageRef())) : std::string();
    }
    std::optional<std::string> generate(const GenControls& controls) {
        return press(controls, UiGenDocDeliver::kGenerate, host);
    }
    // The order of one row.
    Doc order(const std::string& journalId, const std::string& type, const std::string& itemId, double qty,
              double dlv = 0, std::vector<double> qtys = {}, std::vector<double> dlvs = {}) {
        // Takes the next value of the counter, 101 for the first order, so two orders made in one
        // test do not share it.
        Doc d = doc(journalId, type, ++made);
        row(d, 1, itemId, qty, dlv, std::move(qtys), std::move(dlvs));
        return d;
    }
    // Finds deliveries by trying every id from 1 to 100 past the order's and skipping the gaps. It
    // selects by journal type and does not check which order a delivery came from, so it suits
    // tests that deliver a single order.
    std::vector<Doc> deliveriesOf(const Doc& o) {
        std::vector<Doc> out;
        for (std::int64_t id = 1; id <= o.id + 100; ++id) {
            std::optional<Doc> d = test::must(DocLDAO::getSync(id));
            if (d && d->id != o.id && d->journalType == "CD") out.push_back(*d);
        }
        return out;
    }

    std::shared_ptr<UiGenDocDeliver> screen;
    test::RecordingPageHost host;
    std::int64_t made = 100;
};

// For a customer order the proposal is the smaller of what is still due and what is in stock, cut
// and not rounded: 5 due with 2.7 in stock gives "2" in PCE and "2.700" in KG. Negative stock
// leaves the input there but empty, whereas a row already delivered gets no input at all. In whole
// units, 5.6 ordered and 0.4 delivered count as 5 and 0, so 5 is proposed.
TEST_F(DocDeliverTest, TheProposedQuantityIsTheBackOrderCutByTheStockToTheLineDecimals) {
    struct Case {
        const char* what;
        const char* journal;
        const char* type;
        const char* unitCode;
        double qty;
        double dlv;
        double stock;
        const char* control;  // "" when the line is not shown
        std::string shown;
    } cases[] = {
        {"a unit without decimals", "OR", "CO", "PCE", 5, 0, 2.7, "iqty-", "2"},
        {"kilograms keep their decimals", "OR", "CO", "KG", 5, 0, 2.7, "fqty-", "2.700"},
        {"no unit: two decimals", "OR", "CO", "", 5, 0, 2.7, "fqty-", "2.70"},
        {"enough stock", "OR", "CO", "KG", 1.25, 0, 2.7, "fqty-", "1.250"},
        {"a supplier order is not held by the stock", "SO", "SO", "PCE", 5, 0, 2.7, "iqty-", "5"},
        {"negative stock proposes nothing", "OR", "CO", "PCE", 5, 0, -3, "iqty-", ""},
        {"whole units count whole ordered and delivered", "OR", "CO", "PCE", 5.6, 0.4, 10, "iqty-", "5"},
        {"delivered already", "OR", "CO", "PCE", 5, 5, 10, "", ""},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new item for each case keeps the stock of one from adding to that of the next.
        const std::string itemId = "I" + std::to_string(++k);
        item(itemId, c.unitCode);
        stock(itemId, "A", c.stock);
        const Doc o = order(c.journal, c.type, itemId, c.qty, c.dlv);
        const GenControls controls = build(o.id);
        // An input is named by its prefix followed by the id of the order's row.
        const std::string rowId = o.docId + "-R1";
        if (!*c.control) {
            EXPECT_TRUE(qtyNames(controls).empty());
            continue;
        }
        EXPECT_EQ(qtyNames(controls), (std::vector<std::string>{c.control + rowId}));
        EXPECT_EQ(text(controls, c.control + rowId), c.shown);
    }
}

// Once delivered, the sized row keeps its text on the form while the plain row disappears. Neither
// has an input, so there is nothing to generate from.
TEST_F(DocDeliverTest, AFullyDeliveredOrderShowsItsSizedItemsAndRefusesToGenerate) {
    // Sizes are switched on before the grid and the item that uses it are made.
    ASSERT_EQ(Use::save("SIZE", true), "");
    grid("G4", {"XS", "S", "M", "L"});
    item("SHIRT", "PCE", "G4");
    Doc o = doc("OR", "CO", ++made);
    row(o, 1, "PCE", 2, 2);
    row(o, 2, "SHIRT", 7, 7, {0, 3, 0, 4}, {0, 3, 0, 4});
    const GenControls controls = build(o.id);
    EXPECT_TRUE(qtyNames(controls).empty());
    const std::vector<std::string> texts = textsOf(controls);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "SHIRT - Item SHIRT"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "PCE - Item PCE"), 0);
    const GenControlPtr button = Field::getControl(controls, UiGenDocDeliver::kGenerate);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->buttonStyle, ButtonStyles::otherStyle());
    const std::int64_t before = docCount();
    EXPECT_EQ(generate(controls), "There is no item to deliver");
    EXPECT_EQ(docCount(), before);
}

// Sizes count from 0 in the control names, so the second and fourth are #1 and #3. XS and M were
// not ordered and get no input.
TEST_F(DocDeliverTest, SizesTwoAndFourAreDeliveredSizeBySize) {
    ASSERT_EQ(Use::save("SIZE", true), "");
    grid("G4", {"XS", "S", "M", "L"});
    item("SHIRT", "PCE", "G4");
    stock("SHIRT", "A", 20, {5, 5, 5, 5});
    const Doc o = order("OR", "CO", "SHIRT", 7, 0, {0, 3, 0, 4}, {0, 0, 0, 0});
    GenControls controls = build(o.id);
    const std::string rowId = o.docId + "-R1";
    EXPECT_EQ(qtyNames(controls), (std::vector<std::string>{"iqty-" + rowId + "#1", "iqty-" + rowId + "#3"}));
    EXPECT_EQ(Field::getControl(controls, "iqty-" + rowId + "#1")->label, "S");
    EXPECT_EQ(Field::getControl(controls, "iqty-" + rowId + "#3")->label, "L");
    type(controls, "iqty-" + rowId + "#1", "2");
    EXPECT_EQ(check(controls, "iqty-" + rowId + "#1"), "{CMD:UPDATE_CONTROLS}");
    UiGenDocDeliver::Opening opening;
    // Reads the inputs without generating anything. The result has a place for each of the four
    // sizes, with 0 where the form had no input, and the opening receives the total: 2 typed plus
    // 4 proposed is 6.
    const std::vector<DocRowIdQtys> read = test::must(UiGenDocDeliver::readDeliveredQtys(controls, opening));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].docRowId, rowId);
    EXPECT_EQ(read[0].qtys, (std::vector<double>{0, 2, 0, 4}));
    EXPECT_EQ(opening.totQty, 6);

    EXPECT_EQ(generate(controls), "{CMD:GO_BACK_REFRESH}");
    // The generation ran on a worker of its own.
    EXPECT_EQ(host.backgroundJobs, 1);
    // This local name hides the fixture's counter of the same name for the rest of the test.
    const std::vector<Doc> made = deliveriesOf(o);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].journalId, "BL");
    const std::vector<DocRow> rows = rowsOf(made[0]);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].qtys, (std::vector<double>{0, 2, 0, 4}));
    EXPECT_EQ(rows[0].qty, 6);
    // The delivery's row points back to the order's row it came from.
    EXPECT_EQ(rows[0].docRowId2, rowId);
    const DocRow orderRow = rowsOf(o)[0];
    EXPECT_EQ(orderRow.dlvs, (std::vector<double>{0, 2, 0, 4}));
    EXPECT_EQ(orderRow.dlv, 6);
    // 6 of 7 are delivered, so the order stays open for the last one.
    EXPECT_EQ(stored(o.id).isClosed, 0);
}

// The two limits differ in weight: a quantity below zero stops the generation, one above the back
// order gives a warning and goes through as typed.
TEST_F(DocDeliverTest, MoreThanTheBackOrderWarnsAndIsDeliveredAsTypedANegativeQuantityIsRefused) {
    stock("PCE", "A", 10);
    const Doc o = order("OR", "CO", "PCE", 5);
    const std::string name = "iqty-" + o.docId + "-R1";
    GenControls controls = build(o.id);
    EXPECT_EQ(text(controls, name), "5");

    type(controls, name, "-1");
    EXPECT_EQ(check(controls, name), "< 0");
    const std::int64_t before = docCount();
    // Generating checks the quantities itself, so the -1 is stopped here even though the field's
    // message did not remove it.
    const std::optional<std::string> refused = generate(controls);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("cannot be negative"), std::string::npos) << *refused;
    EXPECT_EQ(docCount(), before);
    EXPECT_EQ(rowsOf(o)[0].dlv, 0);

    type(controls, name, "7");
    EXPECT_EQ(check(controls, name), "> 5 !!");
    EXPECT_EQ(text(controls, name), "7");
    EXPECT_EQ(generate(controls), "{CMD:GO_BACK_REFRESH}");
    const std::vector<Doc> made = deliveriesOf(o);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(rowsOf(made[0])[0].qty, 7);
    const DocRow orderRow = rowsOf(o)[0];
    // With 7 delivered of 5 ordered nothing is left open, so the row's status becomes V and the
    // order closes.
    EXPECT_EQ(orderRow.dlv, 7);
    EXPECT_EQ(orderRow.status, "V");
    EXPECT_EQ(stored(o.id).isClosed, 1);
}

TEST_F(DocDeliverTest, TheJournalChosenMovesTheWarehouse) {
    journal({"BL2", "CD", false, "W3"});
    journal({"BL3", "CD", false, ""});
    stock("PCE", "A", 10);
    const Doc o = order("OR", "CO", "PCE", 5);
    GenControls controls = build(o.id);
    // The delivery journal of this order's journal comes first.
    EXPECT_EQ(Field::stringGet(controls, "journalId"), "BL");
    EXPECT_EQ(Field::stringGet(controls, "warehouseDelivery"), "W1");
    // Looked up once: the control stays the same while the journal code in it changes.
    const GenControlPtr journalId = Field::getControl(controls, "journalId");
    for (const auto& [code, warehouse] : std::vector<std::pair<std::string, std::string>>{{"BL2", "W3"}, {"BL3", ""}}) {
        Field::stringSet(controls, code, "journalId");
        EXPECT_EQ(answerOf(journalId->validate(controls, PageRef())), "{CMD:UPDATE_CONTROLS}");
        // BL3 has no warehouse, so the field has to be emptied. Keeping W3 from the turn before
        // would deliver from the wrong place.
        EXPECT_EQ(Field::stringGet(controls, "warehouseDelivery"), warehouse) << code;
    }
    const std::int64_t before = docCount();
    // Relies on what the loop left behind, journal BL3 and an empty warehouse. With the journal
    // emptied too, the answer turns to the journal, which shows that it is checked first.
    EXPECT_EQ(generate(controls), "Please select a warehouse");
    Field::stringSet(controls, "", "journalId");
    EXPECT_EQ(generate(controls), "Please select a journal");
    EXPECT_EQ(docCount(), before);
}

// The controls are built first and the order changes behind them, so generating has to compare
// with the store and not trust what the form was built from.
TEST_F(DocDeliverTest, GenerateRefusesAnOrderChangedSinceTheFormWasBuilt) {
    enum class Change { saved, editing, closed, deleted, deliveredElsewhere };
    struct Case {
        const char* what;
        Change change;
    } cases[] = {
        {"saved again", Change::saved},
        {"being edited", Change::editing},
        {"closed", Change::closed},
        {"deleted", Change::deleted},
        {"delivered from another form", Change::deliveredElsewhere},
    };
    stock("PCE", "A", 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc o = order("OR", "CO", "PCE", 5);
        const GenControls controls = build(o.id);
        if (c.change == Change::deliveredElsewhere) {
            // Builds a second form on the same order and delivers from it, leaving the first set
            // of controls out of date.
            ASSERT_EQ(generate(build(o.id)), "{CMD:GO_BACK_REFRESH}");
        } else {
            // For the "saved again" case none of these lines applies: saving the order unchanged
            // is enough to make the form stale.
            if (c.change == Change::editing) o.isEditing = true;
            if (c.change == Change::closed) o.isClosed = 1;
            if (c.change == Change::deleted) o.deleted = true;
            ASSERT_EQ(DocLDAO::justSaveSync(o, true), "");
        }
        // Taken after the change, because the delivery from the other form has already raised the
        // delivered quantity to 5 and added a document.
        const std::vector<DocRow> rowsBefore = rowsOf(o);
        const std::int64_t before = docCount();
        const std::optional<std::string> answer = generate(controls);
        ASSERT_TRUE(answer);
        // The wording depends on the kind of change, so the test asks for some refusal text and
        // rules out success.
        EXPECT_NE(*answer, "{CMD:GO_BACK_REFRESH}");
        EXPECT_FALSE(answer->empty());
        EXPECT_EQ(docCount(), before);
        EXPECT_EQ(rowsOf(o)[0].dlv, rowsBefore[0].dlv);
    }
}

TEST_F(DocDeliverTest, OneGenerateAtATime) {
    stock("PCE", "A", 10);
    const Doc o = order("OR", "CO", "PCE", 5);
    HeldJobHost held;
    const GenControls controls = build(o.id);
    const GenControlPtr button = Field::getControl(controls, UiGenDocDeliver::kGenerate);
    test::SharedAnswer<std::string> first;
    // Runs up to the parked job and returns, leaving the first answer pending while the test goes
    // on.
    spawn(test::keepAnswer(button->validate(controls, held.ref()), first), [](const std::string& e) { ADD_FAILURE() << e; });
    ASSERT_TRUE(held.holding());
    EXPECT_EQ(held.backgroundJobs, 0);
    test::SharedAnswer<std::string> second;
    spawn(test::keepAnswer(button->validate(controls, held.ref()), second), [](const std::string& e) { ADD_FAILURE() << e; });
    // The second press is answered at once with an empty text, without waiting for the first and
    // without parking a job over it.
    EXPECT_EQ(second, "");
    // Resumes the first press on this thread, so its answer is there for the next line.
    held.release();
    EXPECT_EQ(first, "{CMD:GO_BACK_REFRESH}");
    EXPECT_EQ(deliveriesOf(o).size(), 1u);
    // 5 and not 10: the order was delivered once.
    EXPECT_EQ(rowsOf(o)[0].dlv, 5);
}

TEST_F(DocDeliverTest, TheFormShowsTheOrderOrWhyItCannot) {
    stock("PCE", "A", 10);
    Doc o = order("OR", "CO", "PCE", 5);
    EXPECT_EQ(answerOf(screen->genFormGetTitle(GenRequest{})), "DocDeliver");
    GenControls controls = build(o.id);
    std::vector<std::string> texts = textsOf(controls);
    EXPECT_EQ(texts[0], "OR " + std::to_string(o.number));
    EXPECT_EQ(texts[1], "(Journal OR)");
    EXPECT_EQ(Field::stringGet(controls, "yourReference"), o.yourReference);

    // An unknown id gives a form of one line with the reason, and no controls to fill in.
    EXPECT_EQ(textsOf(build(9999)), (std::vector<std::string>{"doc id 9999 not found"}));
    o.isEditing = true;
    // The change has to reach the store, because building the form again reads the order from
    // there.
    ASSERT_EQ(DocLDAO::justSaveSync(o), "");
    EXPECT_EQ(textsOf(build(o.id)),
              (std::vector<std::string>{"The document is being edited and so cannot be transformed"}));
    // No journal XX exists. The order is still shown, with a note in place of the journal's name
    // and no delivery journal proposed.
    const Doc orphan = order("XX", "CO", "PCE", 5);
    controls = build(orphan.id);
    EXPECT_EQ(textsOf(controls)[1], "(Journal 'XX' not found)");
    EXPECT_EQ(Field::stringGet(controls, "journalId"), "");
}

}  // namespace ui_gen_doc_deliver_test
}  // namespace neska
