#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/tools/date_time.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/third_party.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_payment_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/size_grid_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "support/must.h"

namespace neska::test {

// The three-size grid "G3" (S, M, L) of the counter's tests.
inline void storeSizeGridG3() {
    SizeGrid grid;
    grid.sizeGridId = "G3";
    grid.sizes = {"S", "M", "L"};
    grid.sysUId = "uid-grid-G3";
    ASSERT_EQ(SizeGridLDAO::justSaveSync(grid), "");
}

// A shirt sold in the sizes of "G3" and two colours, at 20 (16 without VAT) in every size; the
// caller stores it under its own code and prices.
inline Item sizedShirtG3() {
    Item shirt;
    shirt.sizeGridId = "G3";
    shirt.colorGridId = "CG";
    shirt.colorList = "R-Red-255\r\nB-Blue-16711680";
    shirt.finalPrices = {20, 20, 20};
    shirt.salePrices = {16, 16, 16};
    return shirt;
}

// A journal stored as it is (no rules), for the tests of the document rules.
inline Journal storeJournal(const std::string& id, const std::string& type, const std::string& warehouse = "W1") {
    Journal j;
    j.journalId = id;
    j.type = type;
    j.warehouseCode = warehouse;
    j.sysUId = "uid-jnl-" + id;
    EXPECT_EQ(JournalLDAO::justSaveSync(j), "");
    return j;
}

// The third party with that id, stored once per folder. The fixtures store through the data
// access, so that they fill the store of the engine in use.
inline void storeDocThirdParty(const std::string& id) {
    Result<std::optional<ThirdParty>> found = ThirdPartyLDAO::getByThirdPartyCode(id);
    if (found.ok() && found.value()) return;
    ThirdParty t;
    t.thirdPartyId = id;
    t.thirdPartyCode = id;
    t.name = "Name " + id;
    t.sysUId = "uid-doc-tp-" + id;
    EXPECT_EQ(ThirdPartyLDAO::justSaveSync(t), "");
}

// A stored document of that journal, numbered in the order the tests make them; docId and sysUId
// start with the prefix so that two fixtures of one test never meet. It is dated and has a
// stored third party ("TP" when none is given), so that the saving rules take it.
inline Doc storeDoc(const std::string& journalId, const std::string& type, const std::string& thirdPartyId = "",
                    const std::string& status = "", const std::string& prefix = "D") {
    static int64_t count = 0;
    Doc doc;
    doc.docId = prefix + std::to_string(++count);
    doc.journalId = journalId;
    doc.journalType = type;
    doc.number = count;
    doc.thirdPartyId = thirdPartyId.empty() ? "TP" : thirdPartyId;
    storeDocThirdParty(doc.thirdPartyId);
    doc.date = DateTime::local(2025, 3, 4, 10, 0);
    doc.status = status;
    doc.sysUId = "uid-doc-" + doc.docId;
    EXPECT_EQ(DocLDAO::justSaveSync(doc), "");
    return doc;
}

// A stored payment of the document in that mode, with a new id.
inline DocPayment storePayment(const Doc& d, const std::string& modeCode, double amount,
                               const std::string& comment = "") {
    DocPayment p = must(DocPaymentLDAO::create());
    p.doc_id = d.id;
    p.journalId = d.journalId;
    p.number = d.number;
    p.paymentModeCode = modeCode;
    p.amount = amount;
    p.comment = comment;
    EXPECT_EQ(DocPaymentLDAO::justSaveSync(p), "");
    return p;
}

}  // namespace neska::test
