// The collections of the point-of-sale agents, attachments, actions, action folders and action
// types: their properties in number order, the kinds of the nullable ones, their indexes, and a
// record read back whole and property by property, on real files in a temporary folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/om_api/action.h"
#include "model/om_api/action_folder.h"
#include "model/om_api/action_type.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/attachment.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"
#include "support/temp_dir.h"

namespace neska::test {
namespace {

// Holds the expected shape of five collections as plain tables and compares the registered
// descriptors with them, then tries the same collections on a real database. The helpers look a
// descriptor up by name and turn a thrown error into its text. The first test reads descriptors
// alone and opens no files. The second stores one record of each type, reads it back by the id it
// received, and then asks for single properties by number, taking the valid range from the
// descriptor.
const CollectionDescriptor& followUpCollection(const std::string& name) {
    const auto& all = companyCollections();
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c->name == name; });
    // A misspelt name ends the test with this message instead of dereferencing the end of the
    // list.
    if (it == all.end()) throw std::logic_error("no collection " + name);
    return **it;
}

// Lets a test compare an error by its text: the result is the message of the exception, or an
// empty text when f returns normally. Something thrown that is not a std::exception passes
// through.
std::string followUpErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// One collection as it is expected to be. All three lists are compared whole, so an extra property
// or index fails as surely as a missing one.
struct FollowUpCase {
    std::string name;
    std::vector<std::string> properties;  // in number order
    // The complete set of nullable texts: a property named here must be of kind OptText, and one
    // not named here must not be.
    std::vector<std::string> nullableTexts;
    // Names in the order the descriptor holds them, the three shared ones first. An index over two
    // properties joins their names with an underscore, as in table_key.
    std::vector<std::string> indexes;
};

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const std::vector<FollowUpCase>& followUpCases() {
    static const std::vector<FollowUpCase> cases = {
        {"AgentPos",
         {"agentCode", "agentPosId", "canAddBankTransfer", "canAddCashdrawOpening", "canAddCustomerPayment",
          "canAddExpense", "canAddRevenue", "canAddSupplierPayment", "canCloseCashdrawer",
          "canModifyAllCashTransactions", "canModifyAllDocuments", "canModifyAllOrders", "canModifyAllPayments",
          "canModifyAllSales", "canModifyCustomers", "canModifyDescription", "canModifyDiscount",
          "canModifyHisCashTransactions", "canModifyHisOrders", "canModifyHisPayments", "canModifyHisSales",
          "canModifyPreviousRows", "canModifyPrice", "canNegativeStock", "comment", "customs", "deleted",
          "displayOrder", "externalIntId", "isGetPassword", "isToSynchronize", "name", "options", "password",
          "picture", "synchronizeError", "sysCreationDateTime", "sysCreationUserId", "sysModificationDateTime",
          "sysModificationUserId", "sysUId"},
         {"comment"},
         {"externalIntId", "isToSynchronize", "sysUId", "agentPosId"}},
        {"Attachment",
         {"attachmentId", "customs", "deleted", "externalIntId", "isToDownload", "isToSynchronize", "isToUpload",
          "jointToDocument", "key", "name", "options", "path", "printWithDocument", "synchronizeError",
          "sysCreationDateTime", "sysCreationUserId", "sysModificationDateTime", "sysModificationUserId", "sysUId",
          "table", "type"},
         {"path"},
         {"externalIntId", "isToSynchronize", "sysUId", "attachmentId", "table_key"}},
        {"Action",
         {"actionFolderId", "actionId", "actionTypeId", "analyticss", "billingStatus", "body", "bodyInRawText",
          "closeDate", "closeUserId", "contactId", "customs", "deleted", "discountPc", "docJournalId", "docNumber",
          "dueDate", "elapsedSeconds", "endDate", "endTime", "externalIntId", "hoursToBill", "invoiceDocRowId",
          "invoiceJournalId", "invoiceNumber", "isToSynchronize", "linkedActionId", "location", "options",
          "priority", "qty", "startDate", "startTime", "status", "subject", "synchronizeError",
          "sysCreationDateTime", "sysCreationUserId", "sysModificationDateTime", "sysModificationUserId", "sysUId",
          "thirdPartyId", "travelCount", "travelDiscountPc", "travelUnitPrice", "unitPrice", "userId"},
         {"body", "bodyInRawText", "location"},
         {"externalIntId", "isToSynchronize", "sysUId", "actionId", "thirdPartyId", "contactId", "actionFolderId",
          "docJournalId_docNumber"}},
        {"ActionFolder",
         {"actionFolderId", "budget", "contactId", "customs", "deleted", "endingDate", "externalIntId",
          "externalReference", "forecastPc", "isToSynchronize", "lastQuotationJournalId", "lastQuotationNumber",
          "options", "parentId", "reasonLossSuccess", "status", "step", "synchronizeError", "sysCreationDateTime",
          "sysCreationUserId", "sysModificationDateTime", "sysModificationUserId", "sysUId", "text1", "text2",
          "thirdPartyId", "type", "userId"},
         {"reasonLossSuccess"},
         {"externalIntId", "isToSynchronize", "sysUId", "actionFolderId", "text1"}},
        {"ActionType",
         {"actionTypeId", "code", "customs", "deleted", "externalIntId", "fieldSettings", "hideAction", "hideBilling",
          "hideDescription", "hideLinkedDocuments", "hideStartStopWatch", "hideThirdParty", "hideTimesheet",
          "isChangeUserIdNotified", "isTimerStarted", "isToSynchronize", "itemId", "names", "options",
          "synchronizeError", "sysCreationDateTime", "sysCreationUserId", "sysModificationDateTime",
          "sysModificationUserId", "sysUId", "travelItemId"},
         {"fieldSettings"},
         {"externalIntId", "isToSynchronize", "sysUId", "actionTypeId"}},
    };
    return cases;
}

TEST(FollowUpCollectionsTest, PropertiesAreNumberedByNameWithTheirNullableTextsAndIndexes) {
    for (const FollowUpCase& c : followUpCases()) {
        const CollectionDescriptor& d = followUpCollection(c.name);
        std::vector<std::string> names;
        for (const PropertyDescriptor& p : d.properties) names.push_back(p.name);
        // Sorted by the number the descriptor gives, not by its position in the list, so the
        // comparison tests number() itself. Numbers follow the names: a new property goes into its
        // alphabetical place in the table above and moves up the number of those after it.
        std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
            return d.number(a) < d.number(b);
        });
        EXPECT_EQ(names, c.properties) << c.name;
        // The local id is not a numbered property; number() answers -1 for a name it does not
        // hold.
        EXPECT_EQ(d.number("id"), -1) << c.name;
        for (const PropertyDescriptor& p : d.properties) {
            // Checked for each property in both directions, so a text that becomes nullable by
            // mistake is caught as well as one that stops being so.
            const bool nullable = std::count(c.nullableTexts.begin(), c.nullableTexts.end(), p.name) > 0;
            if (nullable) EXPECT_EQ(p.kind, StoredKind::OptText) << c.name << "." << p.name;
            else EXPECT_NE(p.kind, StoredKind::OptText) << c.name << "." << p.name;
        }
        std::vector<std::string> indexes;
        for (const IndexDescriptor& i : d.indexes) indexes.push_back(i.name);
        // The order counts here, unlike in a search by name: the same indexes listed differently
        // fail.
        EXPECT_EQ(indexes, c.indexes) << c.name;
    }
    // The owner's and the document's indexes: texts hashed (equality only), the number in order.
    const IndexDescriptor* owner = followUpCollection("Attachment").findIndex("table_key");
    // Stops the test when the index is missing, because the next lines read through the pointer.
    ASSERT_TRUE(owner);
    // The number of components is settled before they are read by position.
    ASSERT_EQ(owner->components.size(), 2u);
    EXPECT_TRUE(owner->components[0].hashed && owner->components[1].hashed);
    const IndexDescriptor* doc = followUpCollection("Action").findIndex("docJournalId_docNumber");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->components.size(), 2u);
    EXPECT_TRUE(doc->components[0].hashed);
    EXPECT_FALSE(doc->components[1].hashed);
    // text1 is kept in order: the folders' list walks it.
    const IndexDescriptor* text1 = followUpCollection("ActionFolder").findIndex("text1");
    ASSERT_TRUE(text1);
    EXPECT_FALSE(text1->components[0].hashed);
}

TEST(FollowUpCollectionsTest, ANullTextReadsBackNullAndAnUnknownPropertyNumberFails) {
    TempDir dir;
    auto db = ObjectDb::open(dir.path(), "acme", companyCollections());
    // Only a few members are set on each record, and the nullable texts are left without a value.
    // The checks below want them back as absent, not as empty texts.
    AgentPos agent;
    agent.agentCode = "AB";
    agent.password = "pin-0042";
    db->put(agent);
    Attachment attachment;
    attachment.name = "A.PDF";
    db->put(attachment);
    Action action;
    // Set to an empty text on purpose, while body is left unset: after the reading the first must
    // still be "" and the second must have no value.
    action.subject = "";
    // Two elements, so that the reading back tests the order of the list as well as its content.
    action.analyticss = {"A1", "B2"};
    db->put(action);
    ActionFolder folder;
    folder.text1 = "Deal";
    db->put(folder);
    ActionType type;
    type.names = {"one", "two", "three"};
    db->put(type);

    // The put above gave the record its id, which is why the same variable can be used to find it
    // again.
    const auto agentBack = db->get<AgentPos>(agent.id);
    // A missing record would give nothing to look into, so each reading is asserted before its
    // members are used.
    ASSERT_TRUE(agentBack);
    EXPECT_FALSE(agentBack->comment.has_value());
    EXPECT_EQ(agentBack->password, "pin-0042");  // as the server exchanges it
    const auto attachmentBack = db->get<Attachment>(attachment.id);
    ASSERT_TRUE(attachmentBack);
    EXPECT_FALSE(attachmentBack->path.has_value());
    const auto actionBack = db->get<Action>(action.id);
    ASSERT_TRUE(actionBack);
    EXPECT_FALSE(actionBack->body.has_value());
    EXPECT_EQ(actionBack->subject, "");
    EXPECT_EQ(actionBack->analyticss, (std::vector<std::string>{"A1", "B2"}));
    const auto folderBack = db->get<ActionFolder>(folder.id);
    ASSERT_TRUE(folderBack);
    EXPECT_FALSE(folderBack->reasonLossSuccess.has_value());
    const auto typeBack = db->get<ActionType>(type.id);
    ASSERT_TRUE(typeBack);
    EXPECT_FALSE(typeBack->fieldSettings.has_value());
    EXPECT_EQ(typeBack->names, (std::vector<std::string>{"one", "two", "three"}));

    struct Case {
        std::string collection;
        int64_t id;
    };
    // Built after the puts because it copies the ids they assigned. Ids belong to a collection, so
    // each one travels with its collection's name.
    for (const Case& c : std::vector<Case>{{"AgentPos", agent.id},
                                           {"Attachment", attachment.id},
                                           {"Action", action.id},
                                           {"ActionFolder", folder.id},
                                           {"ActionType", type.id}}) {
        const CollectionDescriptor& d = followUpCollection(c.collection);
        // Valid numbers run from 0 to n - 1. ActionFolder has 28 properties: 27 is userId, its
        // last by name, and 28 must be refused.
        const int64_t n = static_cast<int64_t>(d.properties.size());
        // Tries the highest valid number, so that a limit set one too low fails here and one set
        // too high fails on the next check.
        EXPECT_NO_THROW(db->property(c.collection, c.id, n - 1)) << c.collection;
        EXPECT_EQ(followUpErrorOf([&] { db->property(c.collection, c.id, n); }),
                  "Unknown property with id " + std::to_string(n))
            << c.collection;
    }
    // The number is asked from the descriptor rather than written down, so this line survives a
    // property added before agentCode.
    EXPECT_EQ(db->property("AgentPos", agent.id, followUpCollection("AgentPos").number("agentCode")),
              FieldValue(std::string("AB")));
}

}  // namespace
}  // namespace neska::test
