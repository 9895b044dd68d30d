// The collections of the payments, the documents' payment lines, the loyalty entries, the purchase
// vouchers and the journals: their property tables, kinds and indexes as their stores rely on
// them, and records read back whole and property by property, on real files in a temporary folder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/tools/date_time.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/journal.h"
#include "model/om_api/loyalty.h"
#include "model/om_api/payment.h"
#include "model/om_api/purchase_voucher.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "support/collection_tables.h"
#include "support/temp_dir.h"

namespace neska {
namespace {

using test::IndexShape;

// Each case writes a collection's property table as one string of name:kind words in number order,
// which storedKinds splits into pairs. The position of a word is therefore the number the property
// must have: in Payment, amount is 0, date is 3 and sysUId, the last of 16, is 15. Adding or
// renaming a property moves the numbers of those that sort after it, so the string has to change
// with the descriptor.
TEST(PaymentCollectionsTest, PropertiesAreNumberedByNameWithTheirKindsAndTheStoresIndexes) {
    const struct {
        const char* collection;
        std::string properties;
        // Compared as a whole vector, so the order of the indexes counts as much as their names
        // and flags.
        std::vector<IndexShape> indexes;
    } cases[] = {
        {"DocPayment",
         "account:text amount:dec comment:text currencyAmount:dec currencyCode:text currencyRate:dec customs:text "
         "deleted:bool description:text discount:dec docPaymentId:text doc_id:int externalIntId:int "
         "isDeletedWithDoc:bool isToSynchronize:bool journalId:text journalId2:text number:int number2:int "
         "operationPos:text options:text paymentId:text paymentModeCode:text reference:text synchronizeError:text "
         "sysCreationDateTime:date sysCreationUserId:text sysModificationDateTime:date sysModificationUserId:text "
         "sysUId:text",
         {{"externalIntId", {false}},
          {"isToSynchronize", {false}},
          {"sysUId", {true}},
          {"docPaymentId", {true}},
          {"doc_id", {false}},
          {"number_journalId", {false, true}},
          {"number2_journalId2", {false, true}}}},
        {"Payment",
         "amount:dec comment:text customs:text date:date deleted:bool externalIntId:int isToSynchronize:bool "
         "options:text paymentId:text paymentModeCode:text synchronizeError:text sysCreationDateTime:date "
         "sysCreationUserId:text sysModificationDateTime:date sysModificationUserId:text sysUId:text",
         {{"externalIntId", {false}}, {"isToSynchronize", {false}}, {"sysUId", {true}}, {"paymentId", {true}}}},
        {"Loyalty",
         "amount:dec customs:text date:date deleted:bool externalIntId:int isOpen:bool isToSynchronize:bool "
         "journalId:text journalId2:text loyaltyDiscountPc:dec number:int number2:int options:text "
         "synchronizeError:text sysCreationDateTime:date sysCreationUserId:text sysModificationDateTime:date "
         "sysModificationUserId:text sysUId:text thirdPartyId:text",
         {{"externalIntId", {false}},
          {"isToSynchronize", {false}},
          {"sysUId", {true}},
          {"number_journalId", {false, true}},
          {"thirdPartyId", {true}}}},
        {"PurchaseVoucher",
         "amount:dec customs:text deleted:bool docRowIdIn:text docRowIdOut:text externalIntId:int "
         "isToSynchronize:bool itemId:text options:text purchaseVoucherId:text synchronizeError:text "
         "sysCreationDateTime:date sysCreationUserId:text sysModificationDateTime:date sysModificationUserId:text "
         "sysUId:text thirdPartyId:text thirdPartyIdBeneficiary:text validUntil:date",
         {{"externalIntId", {false}},
          {"isToSynchronize", {false}},
          {"sysUId", {true}},
          {"purchaseVoucherId", {true}}}},
        // The capitals before the lower case: isToSynchronize before isTodaysDate,
        // isWarnNegStock... before isWarnNegativeStock.
        {"Journal",
         "backColor:int bookingCompany:text bookingJournal:text cashdrawStartingCash:dec "
         "counterSaleThirdPartyId:text customs:text deleted:bool depositMinPc:dec displayOrder:int "
         "externalIntId:int foreColorCode:text initialStatus:text isCashdrawOpenClose:bool isHidden:bool "
         "isInputPayment:bool isIntrastatArrival:bool isIntrastatDelivery:bool isItemCommentCopied:bool "
         "isNoInputThirdParty:bool isNoInvoicing:bool isNoUpdateBackorders:bool isNotAskPayment:bool "
         "isNotInPosToolbar:bool isPaymentRequired:bool isRoundTo5Cents:bool isRoundTo5CentsAllPaymentMode:bool "
         "isSubscription:bool isThirdPartyMandatory:bool isToSynchronize:bool isTodaysDate:bool "
         "isVatIncluded:bool isWarnNegStockWithCustOrders:bool isWarnNegStockWithSuppOrders:bool "
         "isWarnNegativeStock:bool journalId:text journalIdAdjustment:text journalIdCreditNote:text "
         "journalIdInvoice:text journalIdOrder:text layoutAttachments:texts layoutConditions:texts "
         "layoutCopys:ints layoutDescriptions:texts layoutIfStatuss:texts layoutNewStatuss:texts "
         "layoutPostPrints:texts layoutSendAttachments:bools layouts:texts maxQty:dec name:text names:texts "
         "number:int options:text posBankTransferAccountCode:text posExpenseAccountCode:text "
         "posIncomeAccountCode:text structuredCommunicationPrefix:int synchronizeError:text "
         "sysCreationDateTime:date sysCreationUserId:text sysModificationDateTime:date sysModificationUserId:text "
         "sysUId:text type:text warehouseCode:text warnNegativeStockSettings:int warnNegativeStockType:int",
         {{"externalIntId", {false}}, {"isToSynchronize", {false}}, {"sysUId", {true}}, {"journalId", {false}}}},
    };
    for (const auto& c : cases) {
        const auto d = test::collectionNamed(c.collection);
        // A failed ASSERT leaves the whole test, so the collections after a missing one are not
        // examined; going on would dereference an empty result.
        ASSERT_TRUE(d) << c.collection;
        const auto expected = test::storedKinds(c.properties);
        // An EXPECT, so that a wrong count still lets the loop below show which name is the first
        // out of place.
        EXPECT_EQ(d->properties.size(), expected.size()) << c.collection;
        // Bounded by both sizes, because the count may already have been found wrong: with 16
        // names expected and 15 present, it stops after number 14.
        for (size_t n = 0; n < expected.size() && n < d->properties.size(); ++n) {
            EXPECT_EQ(d->properties[n].name, expected[n].first) << c.collection << " " << n;
            // The kinds are compared by name so that a failure prints words; the std::string on
            // one side makes it a comparison of text even where the names are plain character
            // pointers.
            EXPECT_EQ(storedKindName(d->properties[n].kind), std::string(storedKindName(expected[n].second)))
                << c.collection << " " << expected[n].first;
            // The lookup by name has to agree with the position in the vector, since callers turn
            // a name into a number and read the property by that number.
            EXPECT_EQ(d->number(expected[n].first), static_cast<int>(n)) << c.collection;
        }
        // The id is not a numbered property, and -1 is the answer for a name outside the table.
        EXPECT_EQ(d->number("id"), -1) << c.collection;
        const std::vector<IndexShape> indexes = test::indexShapes(*d);
        EXPECT_EQ(indexes, c.indexes) << c.collection;
    }
}

// Runs f and returns the text of the standard exception it throws, so that a test can compare the
// exact message. A call that throws nothing falls through to the last return, and an exception of
// another type passes on to the caller.
std::string payErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        // The text is copied into the returned string before the exception object is destroyed.
        return e.what();
    }
    return "";
}

// The values come back at the record's width: decimals as doubles (12.35 is 12.35, not its single
// precision), numbers at 64 bits, a missing date as none.
TEST(PaymentCollectionsTest, RecordsReadBackAtTheirWidthAndAnUnknownPropertyNumberFails) {
    // Declared before db, so destroyed after it: the database lets go of its files before the
    // folder's own clean-up.
    test::TempDir dir;
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());

    DocPayment line;
    // Has no exact binary form, so the width shows: through single precision it would come back as
    // about 12.3500004.
    line.amount = 12.35;
    line.currencyRate = 1.123456789;
    // Above 2,147,483,647, the largest signed 32-bit number, so a narrower field could not return
    // it.
    line.number = 3'000'000'000;
    line.doc_id = 7;
    // Differs from the amount of 12.35 on purpose of the check below: amountComputed has to give
    // 12.5 from this text, not the stored amount.
    line.comment = "12.50";
    // The id is read from line only after this call, here and for the other records, as the reads
    // below need the id the record was stored under.
    db->put(line);
    Payment payment;
    payment.amount = 19.99;
    db->put(payment);
    Loyalty entry;
    entry.amount = 0.1;
    entry.number2 = -5;
    entry.date = DateTime::local(2026, 3, 4, 5, 6, 7, 0);
    db->put(entry);
    PurchaseVoucher voucher;
    voucher.amount = 19.99;
    db->put(voucher);
    Journal journal;
    journal.journalId = "INV";
    // Fits 32 bits only without a sign; read back as a signed 32-bit number it would be -16711936.
    journal.backColor = 4'278'255'360;
    // 300 does not fit one byte, where it would become 44, and the larger value stands first so
    // that a sorted list would be noticed.
    journal.layoutCopys = {300, 1};
    journal.layoutSendAttachments = {true, false};
    db->put(journal);

    const auto lineBack = db->get<DocPayment>(line.id);
    ASSERT_TRUE(lineBack);
    // Exact equality is right here, without a tolerance: the same double goes in and comes out,
    // with no arithmetic between.
    EXPECT_EQ(lineBack->amount, 12.35);
    EXPECT_EQ(lineBack->currencyRate, 1.123456789);
    EXPECT_EQ(lineBack->number, 3'000'000'000);
    EXPECT_EQ(lineBack->doc_id, 7);
    EXPECT_EQ(lineBack->amountComputed(), 12.5);  // computed again from the stored comment
    EXPECT_EQ(db->get<Payment>(payment.id)->amount, 19.99);
    EXPECT_FALSE(db->get<Payment>(payment.id)->date.has_value());
    const auto entryBack = db->get<Loyalty>(entry.id);
    ASSERT_TRUE(entryBack);
    EXPECT_EQ(entryBack->amount, 0.1);
    EXPECT_EQ(entryBack->number2, -5);
    ASSERT_TRUE(entryBack->date.has_value());
    // Both sides are built from local time, so the comparison holds in whichever time zone the
    // test runs.
    EXPECT_EQ(*entryBack->date, DateTime::local(2026, 3, 4, 5, 6, 7, 0));
    EXPECT_FALSE(db->get<PurchaseVoucher>(voucher.id)->validUntil.has_value());
    EXPECT_EQ(db->get<PurchaseVoucher>(voucher.id)->amount, 19.99);
    const auto journalBack = db->get<Journal>(journal.id);
    ASSERT_TRUE(journalBack);
    EXPECT_EQ(journalBack->backColor, 4'278'255'360);
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(journalBack->layoutCopys, (std::vector<int64_t>{300, 1}));
    EXPECT_EQ(journalBack->layoutSendAttachments, (std::vector<bool>{true, false}));

    // Pairs a collection's name with a record's id, because property takes the collection as text
    // at run time, where get takes it as a type.
    struct Case {
        std::string collection;
        int64_t id;
    };
    for (const Case& c : std::vector<Case>{{"DocPayment", line.id},
                                           {"Payment", payment.id},
                                           {"Loyalty", entry.id},
                                           {"PurchaseVoucher", voucher.id},
                                           {"Journal", journal.id}}) {
        const auto d = test::collectionNamed(c.collection);
        const int64_t n = static_cast<int64_t>(d->properties.size());
        // The highest valid number is the count less one: for Payment 15 is read and 16 fails. It
        // must be readable even where the record never set that property.
        EXPECT_NO_THROW(db->property(c.collection, c.id, n - 1)) << c.collection;
        EXPECT_EQ(payErrorOf([&] { db->property(c.collection, c.id, n); }), "Unknown property with id " + std::to_string(n))
            << c.collection;
        // -1 is also what number returns for an unknown name, so a failed lookup passed straight
        // on ends in this error and not in some other property's value.
        EXPECT_EQ(payErrorOf([&] { db->property(c.collection, c.id, -1); }), "Unknown property with id -1")
            << c.collection;
    }
    // doc_id is number 11, just after docPaymentId, because a capital P sorts before the
    // underscore. The int64_t is spelled out so that the expected FieldValue is built from a
    // 64-bit integer.
    EXPECT_EQ(db->property("DocPayment", line.id, test::collectionNamed("DocPayment")->number("doc_id")), FieldValue(int64_t{7}));
}

}  // namespace
}  // namespace neska
