/*
 * Checks by-name field access on a list of record types with one template: the test hands the list
 * to checkAll, which runs checkFieldAccess for each type on a default-constructed record. The
 * schema drives the walk: every field listed there is read with getField, written back with
 * setField, then offered a value of another kind, which must be refused and leave the old value
 * standing. setField answers with an error text, empty on success, so the checks compare it with
 * "".
 */
#include <gtest/gtest.h>

#include "om_api/access_right.h"
#include "om_api/action.h"
#include "om_api/action_folder.h"
#include "om_api/action_type.h"
#include "om_api/agent_pos.h"
#include "om_api/analytics.h"
#include "om_api/analytics_structure.h"
#include "om_api/attachment.h"
#include "om_api/barcode.h"
#include "om_api/batch_serial.h"
#include "om_api/booking_category.h"
#include "om_api/color.h"
#include "om_api/color_grid.h"
#include "om_api/contact.h"
#include "om_api/custom_field.h"
#include "om_api/custom_table.h"
#include "om_api/discount.h"
#include "om_api/doc.h"
#include "om_api/doc_payment.h"
#include "om_api/doc_row.h"
#include "om_api/inventory.h"
#include "om_api/item.h"
#include "om_api/item_component.h"
#include "om_api/item_min_stock.h"
#include "om_api/item_price.h"
#include "om_api/journal.h"
#include "om_api/language_context.h"
#include "om_api/lookup_code.h"
#include "om_api/loyalty.h"
#include "om_api/payment.h"
#include "om_api/purchase_voucher.h"
#include "om_api/size_grid.h"
#include "om_api/status.h"
#include "om_api/table_last_sync.h"
#include "om_api/third_party.h"
#include "om_api/user.h"
#include "om_api/user_group.h"
#include "om_client/currency.h"
#include "om_client/neska_plugin.h"
#include "om_client/neska_plugin_source.h"

using namespace neska;

namespace {

// Every field of every stored record reads and writes by its property name, and a value of
// another kind is refused without a change.
template <typename R>
void checkFieldAccess() {
    R r;
    const RecordSchema& s = r.schema();
    // An ASSERT leaves only this call of the template, so the fold in checkAll still goes on to
    // the remaining record types.
    ASSERT_FALSE(s.className.empty());
    // Addresses are compared, not contents: the instance and the static accessor must hand out the
    // same schema object.
    EXPECT_EQ(&s, &R::recordSchema());
    for (const FieldInfo& f : s.fields) {
        auto v = r.getField(f.property);
        ASSERT_TRUE(v.has_value()) << s.className << "." << f.property;
        EXPECT_EQ(r.setField(f.property, *v), "") << s.className << "." << f.property;
        EXPECT_TRUE(fieldValueFits(f.kind, *v)) << s.className << "." << f.property;
        // A value of the wrong kind: a boolean for anything but a boolean, else a text.
        FieldValue wrong = f.kind == FieldKind::Bool ? FieldValue(std::string("x")) : FieldValue(true);
        EXPECT_NE(r.setField(f.property, wrong), "") << s.className << "." << f.property;
        EXPECT_EQ(*r.getField(f.property), *v) << s.className << "." << f.property;
    }
    // The base fields are reachable on every record.
    EXPECT_EQ(r.setField("externalIntId", int64_t{7}), "");
    // Reads the member itself, which shows that setField reached the real field and not some copy
    // kept by name.
    EXPECT_EQ(r.externalIntId, 7);
    EXPECT_NE(r.setField("noSuchField", std::string("x")), "");
}

// Calls the check once per type, from left to right; a record type is covered only when it stands
// in the test's list.
template <typename... R>
void checkAll() {
    (checkFieldAccess<R>(), ...);
}

}  // namespace

TEST(FieldAccessTest, EveryRecordReadsAndWritesItsFieldsByName) {
    checkAll<AccessRight,Action,ActionFolder,ActionType,AgentPos,Analytics,AnalyticsStructure,Attachment,Barcode,BatchSerial,BookingCategory,Color,ColorGrid,Contact,CustomField,CustomTable,Discount,Doc,DocPayment,DocRow,Inventory,Item,ItemComponent,ItemMinStock,ItemPrice,Journal,LanguageContext,LookupCode,LookupTable,Loyalty,Payment,PurchaseVoucher,SizeGrid,Status,TableLastSync,ThirdParty,User,UserGroup,Currency,NeskaPlugin,NeskaPluginSource>();
}
