/*
 * Stores four vouchers directly through the DAO of the run's engine, then reads them back through
 * PurchaseVoucherLDAO with filters, a limit and an offset. Listed ids are joined into one string,
 * so each comparison checks the order as well as the members. Closing the store at the end checks
 * that a failed read is an error and not an empty answer.
 */
#include "store/dao_client/purchase_voucher_ldao.h"

#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/purchase_voucher_idao.h"
#include "support/folder_test.h"
#include "support/must.h"

namespace neska {
namespace {

using test::must;

class PurchaseVoucherLDAOTest : public test::FolderTest {};

TEST_F(PurchaseVoucherLDAOTest, VouchersAreListedInStoreOrderAndCountedByFilter) {
    std::vector<PurchaseVoucher> list;
    // Saved out of alphabetical order, so a list sorted by id would not pass for store order.
    for (const char* id : {"V3", "V1", "V2", "V4"}) {
        PurchaseVoucher v;
        v.purchaseVoucherId = id;
        v.sysUId = std::string("uid-") + id;
        v.thirdPartyId = id == std::string("V4") ? "C2" : "C1";
        v.amount = 25.0;
        v.deleted = id == std::string("V2");
        list.push_back(v);
    }
    // Vouchers come in with the folder's tables: stored here through the store of the run's engine.
    ASSERT_EQ(onObjectDb() ? PurchaseVoucherIDAO().justSaveAllSync(list) : PurchaseVoucherSDAO().justSaveAllSync(list), "");

    auto ids = [](const std::vector<PurchaseVoucher>& vouchers) {
        std::string out;
        for (const PurchaseVoucher& v : vouchers) out += v.purchaseVoucherId + " ";
        return out;
    };
    EXPECT_EQ(ids(must(PurchaseVoucherLDAO::getListFilter(0, {}))), "V3 V1 V2 V4 ");
    EXPECT_EQ(ids(must(PurchaseVoucherLDAO::getListFilter(0, {{"thirdPartyId", "C1"}, {"deleted", false}}))), "V3 V1 ");
    // Limit 2 after skipping 1: V3 is passed over, then V1 and the deleted V2 fill the page.
    EXPECT_EQ(ids(must(PurchaseVoucherLDAO::getListFilter(2, {}, 1))), "V1 V2 ");
    EXPECT_EQ(ids(must(PurchaseVoucherLDAO::getListFilter(5, {}, 4))), "");
    EXPECT_EQ(must(PurchaseVoucherLDAO::getCountFilter({})), 4);
    EXPECT_EQ(must(PurchaseVoucherLDAO::getCountFilter({{"thirdPartyId", "C1"}})), 3);
    EXPECT_EQ(must(PurchaseVoucherLDAO::getCountFilter({{"purchaseVoucherId", "V9"}})), 0);

    closeStore();
    EXPECT_FALSE(PurchaseVoucherLDAO::getListFilter(0, {}).ok());
    EXPECT_FALSE(PurchaseVoucherLDAO::getCountFilter({}).ok());
    reopenStore();
}

}  // namespace
}  // namespace neska
