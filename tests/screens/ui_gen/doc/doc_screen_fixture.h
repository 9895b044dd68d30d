/*
 * Seeds a folder with four journals, two customers and three payment modes, and creates the
 * document screen on top of them. Tests describe a document with a DocShape, store it, then add
 * payments and rows that refer to the saved record. The payment modes are held in a cache shared
 * by the whole program, so it is emptied around each test and after each mode saved. Derived
 * fixtures add their own set-up after this one and may save more journals or customers with the
 * same helpers.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/journal.h"
#include "model/om_api/third_party.h"
#include "screens/simple_form_generator/gen_control.h"
#include "screens/ui_gen/doc/ui_gen_doc.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/payment_mode_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/doc_fixture.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska::doc_screen_fixture {

// What a stored document of the tests holds; the rest is left at the record's defaults.
struct DocShape {
    // Journal and type are separate members, and changing one does not change the other: a
    // delivery needs both "BL" and "CD", otherwise the document keeps the type "CI".
    std::string journalId = "VF";
    std::string journalType = "CI";
    std::int64_t number = 0;
    // Optional so that a test can store an undated document by assigning std::nullopt.
    std::optional<DateTime> date = DateTime::local(2025, 3, 4, 10, 0);
    std::string thirdPartyId = "C1";
    std::string thirdPartyName = "Garage Dupont";
    double amountToPay = 0.0;
    double amountPaid = 0.0;
    std::string posOperation{};
    std::string currencyCode{};
    std::string agentCode{};
    std::string yourReference{};
    bool isEditing = false;
    bool isNew = false;
    bool isToSynchronize = false;
    std::string synchronizeError{};
    std::int64_t isClosed = 0;
    std::string journalId2{};
    std::int64_t number2 = 0;
    std::int64_t reminderLevel = 0;
};

// A local-only folder with the journals, customers and payment modes the document screen reads:
// "VF" customer invoices taking payments, "BL" customer deliveries taking none, "ACH" supplier
// invoices, "POS" the cash drawer's journal; modes CASH, CARD and CHQ for the point of sale.
class DocScreenTest : public test::FolderTest {
protected:
    void SetUp() override {
        test::FolderTest::SetUp();
        // Modes cached by an earlier test would otherwise outlive its folder and be read in this
        // one.
        PaymentModeLDAO::paymentModes().reset();
        journal("VF", "CI", true);
        journal("BL", "CD", false);
        journal("ACH", "SI", false);
        journal("POS", "CD", true);
        // "C1" and "Garage Dupont" are also the defaults of DocShape, so a document stored without
        // naming a customer refers to this record.
        thirdParty("C1", "Garage Dupont");
        thirdParty("C2", "Boulangerie Martin");
        mode("CASH", "Cash", 1);
        mode("CARD", "Card", 2);
        mode("CHQ", "Cheque", 3);
        // Created last, when all the seed records are in place.
        screen = std::make_shared<UiGenDoc>();
    }
    void TearDown() override {
        // The screen is released while the folder still exists, and the cache is emptied so that
        // the modes of this folder do not reach the next test.
        screen.reset();
        PaymentModeLDAO::paymentModes().reset();
        test::FolderTest::TearDown();
    }

    static Journal journal(const std::string& id, const std::string& type, bool inputPayment,
                           double depositMinPc = 0.0) {
        // isInputPayment says whether the journal takes payments, and depositMinPc is the deposit
        // it asks; the default 0 asks none. Returning the record rules out ASSERT_EQ here.
        Journal j;
        j.journalId = id;
        j.name = "Journal " + id;
        j.type = type;
        j.warehouseCode = "W1";
        j.isInputPayment = inputPayment;
        j.depositMinPc = depositMinPc;
        j.sysUId = "uid-dsj-" + id;
        EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
        return j;
    }
    static ThirdParty thirdParty(const std::string& id, const std::string& name, const std::string& endpoint = "") {
        ThirdParty t;
        t.thirdPartyId = id;
        t.thirdPartyCode = id;
        t.name = name;
        // Empty unless a test passes an endpoint, as the tests on Peppol do.
        t.peppolEndpointID = endpoint;
        t.sysUId = "uid-dst-" + id;
        EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
        return t;
    }
    static void mode(const std::string& code, const std::string& name, double order) {
        LookupCode c = LookupCodeLDAO::create();
        c.code = code;
        // Sized before the indexed writes below, which need the slots to exist: code then name in
        // the alphas, the order in the numerics.
        c.valueAlphas.resize(2);
        c.valueNumerics.resize(1);
        c.valueAlphas[0] = code;
        c.valueAlphas[1] = name;
        c.valueNumerics[0] = order;
        ASSERT_EQ(LookupCodeLDAO("PAYMODE").save(c), "");
        // Drops a list that may have been loaded before this save, so the new mode is found at the
        // next read.
        PaymentModeLDAO::paymentModes().reset();
    }
    static Doc storeDoc(const DocShape& s) {
        // Shared by all tests of the program, so docId and sysUId stay unique: the first two
        // documents are "DS1" and "DS2", even when both have the same journal and number.
        static int made = 0;
        ++made;
        Doc d;
        d.docId = "DS" + std::to_string(made);
        d.sysUId = "uid-dsd-" + std::to_string(made);
        d.journalId = s.journalId;
        d.journalType = s.journalType;
        d.number = s.number;
        d.date = s.date;
        d.thirdPartyId = s.thirdPartyId;
        // The code follows the id, as thirdParty() also saves them equal.
        d.thirdPartyCode = s.thirdPartyId;
        d.thirdPartyName = s.thirdPartyName;
        d.amountToPay = s.amountToPay;
        d.amountPaid = s.amountPaid;
        d.posOperation = s.posOperation;
        d.currencyCode = s.currencyCode;
        d.agentCode = s.agentCode;
        d.yourReference = s.yourReference;
        d.isEditing = s.isEditing;
        d.isNew = s.isNew;
        d.isToSynchronize = s.isToSynchronize;
        d.synchronizeError = s.synchronizeError;
        d.isClosed = s.isClosed;
        d.journalId2 = s.journalId2;
        d.number2 = s.number2;
        d.reminderLevel = s.reminderLevel;
        // Callers use the id of the returned document for rows, payments and rereading, so they
        // need the record as it is after this save.
        EXPECT_EQ(DocLDAO::justSaveSync(d), "");
        return d;
    }
    static DocPayment storePayment(const Doc& d, const std::string& modeCode, double amount,
                                   const std::string& comment = "") {
        // The qualification matters: a bare storePayment would find this member, not the support
        // function.
        return test::storePayment(d, modeCode, amount, comment);
    }
    static DocRow storeRow(const Doc& d, int order, const std::string& itemId, double qty) {
        DocRow r;
        // Rows hang on the document's local id, so the document is stored first. The journal type
        // is not copied, and stays at the row's default.
        r.doc_id = d.id;
        r.journalId = d.journalId;
        r.number = d.number;
        r.rowOrder = order;
        r.itemId = itemId;
        r.name = "Name " + itemId;
        r.qty = qty;
        r.docRowId = d.docId + "-R" + std::to_string(order);
        r.sysUId = "uid-dsr-" + r.docRowId;
        EXPECT_EQ(DocRowLDAO::justSaveSync(r), "");
        return r;
    }
    static std::int64_t journalLocalId(const std::string& code) {
        return test::must(JournalLDAO::get_idFromJournalId(code));
    }
    // Reads the record again, so a test sees what was stored and not its own copy. The id must
    // exist, as the result is dereferenced directly.
    static Doc stored(std::int64_t id) { return *test::must(DocLDAO::getSync(id)); }

    // Keeps the order of the cards, which lets a test check sorting as well as content.
    static std::vector<std::int64_t> idsOf(const GenCards& cards) {
        std::vector<std::int64_t> ids;
        for (const GenCardPtr& c : cards) ids.push_back(c->objectId);
        return ids;
    }
    static std::vector<std::string> labelsOf(const GenControls& controls) {
        std::vector<std::string> out;
        // Takes the controls of every type, so one without a label adds an empty string and
        // positions match the list.
        for (const GenControlPtr& c : controls) out.push_back(c->label);
        return out;
    }

    std::shared_ptr<UiGenDoc> screen;
};

}  // namespace neska::doc_screen_fixture
