/*
 * Turns the field tables of the record classes into the descriptions the object database works
 * from: numbered properties, indexes, search text and a way to build a record. companyCollections
 * lists the classes with their indexes, and describe takes each one's schema from a sample record
 * and passes it to fromSchema. There the properties are gathered first, then sorted and numbered,
 * and only then are indexes and search text resolved, because both refer to properties by number.
 * A wrong name or kind in the list throws while the list is being built, before any query can use
 * it.
 */
#include "store/objectdb_dao/collection_descriptor.h"

#include <algorithm>
#include <stdexcept>

#include "model/om_api/access_right.h"
#include "model/om_api/action.h"
#include "model/om_api/action_folder.h"
#include "model/om_api/action_type.h"
#include "model/om_api/admin_log.h"
#include "model/om_api/agent_pos.h"
#include "model/om_api/analytics.h"
#include "model/om_api/analytics_structure.h"
#include "model/om_api/attachment.h"
#include "model/om_api/barcode.h"
#include "model/om_api/base_om.h"
#include "model/om_api/batch_serial.h"
#include "model/om_api/booking_category.h"
#include "model/om_api/color.h"
#include "model/om_api/color_grid.h"
#include "model/om_api/contact.h"
#include "model/om_api/custom_field.h"
#include "model/om_api/custom_table.h"
#include "model/om_api/discount.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_payment.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/inventory.h"
#include "model/om_api/item.h"
#include "model/om_api/item_component.h"
#include "model/om_api/item_min_stock.h"
#include "model/om_api/item_price.h"
#include "model/om_api/journal.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/loyalty.h"
#include "model/om_api/payment.h"
#include "model/om_api/purchase_voucher.h"
#include "model/om_api/size_grid.h"
#include "model/om_api/status.h"
#include "model/om_api/third_party.h"
#include "model/om_api/user.h"
#include "model/om_api/user_group.h"
#include "model/om_client/item_order.h"
#include "model/om_client/process_bl.h"
#include "model/om_client/process_data.h"
#include "model/om_client/synchronization.h"

namespace neska {

// No field kind maps to ListEmbedded: that kind is set by hand in embedSyncTables, since such a
// property has no field behind it.
StoredKind storedKindOf(FieldKind kind) {
    switch (kind) {
        case FieldKind::Text: return StoredKind::Text;
        case FieldKind::OptText: return StoredKind::OptText;
        case FieldKind::Int: return StoredKind::Int;
        case FieldKind::OptInt: return StoredKind::OptInt;
        case FieldKind::Double: return StoredKind::Double;
        case FieldKind::OptDouble: return StoredKind::OptDouble;
        case FieldKind::Bool: return StoredKind::Bool;
        case FieldKind::DateTime: return StoredKind::DateTime;
        case FieldKind::ListText: return StoredKind::ListText;
        case FieldKind::ListInt: return StoredKind::ListInt;
        case FieldKind::ListDouble: return StoredKind::ListDouble;
        case FieldKind::ListBool: return StoredKind::ListBool;
    }
    // Reached only by a value outside the cases above.
    return StoredKind::Text;
}

// Returns string literals, so the caller may keep the pointer and must not free it. A value
// outside the enumeration gives "?".
const char* storedKindName(StoredKind kind) {
    switch (kind) {
        case StoredKind::Text: return "text";
        case StoredKind::OptText: return "optional text";
        case StoredKind::Int: return "integer";
        case StoredKind::OptInt: return "optional integer";
        case StoredKind::Double: return "decimal";
        case StoredKind::OptDouble: return "optional decimal";
        case StoredKind::Bool: return "boolean";
        case StoredKind::DateTime: return "date-time";
        case StoredKind::ListText: return "list of texts";
        case StoredKind::ListInt: return "list of integers";
        case StoredKind::ListDouble: return "list of decimals";
        case StoredKind::ListBool: return "list of booleans";
        case StoredKind::ListEmbedded: return "list of records";
    }
    return "?";
}

// The map compares with std::less<>, so a string_view is looked up without building a string. Test
// the result for -1 before casting it to size_t, as the callers here do, or it becomes a huge
// subscript.
int CollectionDescriptor::number(std::string_view property) const {
    auto it = numbers_.find(property);
    return it == numbers_.end() ? -1 : it->second;
}

// The name to give is the joined one without the "#" and "~" marks: the index given as
// "docJournalId#", "docNumber" is found as "docJournalId_docNumber". The pointer leads into the
// vector of indexes, so adding an index may invalidate it.
const IndexDescriptor* CollectionDescriptor::findIndex(std::string_view index) const {
    for (const IndexDescriptor& i : indexes)
        if (i.name == index) return &i;
    return nullptr;
}

// Needs a collection with an id field: idField is null in the descriptor of an embedded record.
// std::get throws if the field gives anything but a 64-bit integer.
int64_t CollectionDescriptor::idOf(const BaseConvert& record) const {
    return std::get<int64_t>(idField->get(record));
}

// Has the same precondition as idOf, and writes the id through the same field.
void CollectionDescriptor::setId(BaseConvert& record, int64_t id) const { idField->set(record, FieldValue(id)); }

// A property's number is its position in the sorted vector, so this must run after the last
// property is added or removed and before any index is resolved. A later change of the vector
// would make the numbers kept in indexes and search text point at other properties.
void CollectionDescriptor::numberProperties() {
    // Ordinal order of the names: upper case before "_" before lower case.
    std::sort(properties.begin(), properties.end(),
              [](const PropertyDescriptor& a, const PropertyDescriptor& b) { return a.name < b.name; });
    // emplace doesn't overwrite, so without the clear a second numbering would keep the old
    // numbers.
    numbers_.clear();
    for (size_t i = 0; i < properties.size(); ++i) numbers_.emplace(properties[i].name, static_cast<int>(i));
}

namespace {

// The id is handed back through idField and never becomes a property, so number("id") gives -1 and
// no index can name it. Each property keeps a pointer to its FieldInfo, so the schema must outlive
// the descriptor.
void addFields(CollectionDescriptor& d, const RecordSchema& schema, const FieldInfo*& idField) {
    for (const FieldInfo& f : schema.fields) {
        if (f.property == "id") {
            idField = &f;
            continue;
        }
        PropertyDescriptor p;
        p.name = f.property;
        p.kind = storedKindOf(f.kind);
        p.field = &f;
        d.properties.push_back(std::move(p));
    }
}

// Lists are refused because an index component and a carried value each stand for one value of the
// record. Every other kind, the optional ones included, is accepted.
bool indexable(StoredKind kind) {
    switch (kind) {
        case StoredKind::ListText:
        case StoredKind::ListInt:
        case StoredKind::ListDouble:
        case StoredKind::ListBool:
        case StoredKind::ListEmbedded: return false;
        default: return true;
    }
}

// Resolves the names of one spec to property numbers, so the properties must already be numbered.
// For example {"level", "message#"} becomes the index "level_message", with level kept in order
// and message hashed. A spec that can't be resolved throws before anything is added to the
// collection.
void addIndex(CollectionDescriptor& d, const IndexSpec& spec) {
    IndexDescriptor index;
    for (std::string name : spec.properties) {
        IndexComponent c;
        // The loop variable is a copy, so taking off the mark leaves the caller's spec as it was.
        // The mark must go before the lookup, as the property's own name doesn't have it.
        if (!name.empty() && (name.back() == '#' || name.back() == '~')) {
            c.hashed = true;
            c.foldCase = name.back() == '~';
            name.pop_back();
        }
        const int n = d.number(name);
        if (n < 0) throw std::invalid_argument("index of " + d.name + " over an unknown property " + name);
        const StoredKind kind = d.properties[static_cast<size_t>(n)].kind;
        if (!indexable(kind)) throw std::invalid_argument("index of " + d.name + " over the list " + name);
        // Only texts can be hashed, whether or not they are optional; a mark on a number, a
        // boolean or a date-time is an error.
        if (c.hashed && kind != StoredKind::Text && kind != StoredKind::OptText)
            throw std::invalid_argument("hashed index of " + d.name + " over " + name + ", which is no text");
        c.property = static_cast<size_t>(n);
        // One ordered decimal component is enough to set the flag for the whole index, which then
        // adds "@2" to its stored name.
        if (!c.hashed && (kind == StoredKind::Double || kind == StoredKind::OptDouble)) index.decimal = true;
        if (!index.name.empty()) index.name += "_";
        index.name += name;
        index.components.push_back(c);
    }
    if (index.components.empty()) throw std::invalid_argument("index of " + d.name + " without properties");
    // Carried names take no mark and are looked up as written. They stay out of the index's name
    // but enter its stored name: the index on "date" carrying "deleted" and "date" is stored as
    // "date(deleted,date)".
    for (const std::string& name : spec.carried) {
        const int n = d.number(name);
        // The test for -1 comes first, so that the subscript is never reached with a missing
        // property.
        if (n < 0 || !indexable(d.properties[static_cast<size_t>(n)].kind))
            throw std::invalid_argument("index of " + d.name + " carrying " + name + ", no single property");
        index.carried.push_back(static_cast<size_t>(n));
        if (!index.carriedNames.empty()) index.carriedNames += ",";
        index.carriedNames += name;
    }
    // The first index of a name wins and a later one is dropped silently, even if it differs in
    // hashing or carried properties, since only the joined names are compared.
    if (d.findIndex(index.name)) return;
    d.indexes.push_back(std::move(index));
}

// Synchronization keeps its tables as embedded records, not as the text of the SQLite column.
void embedSyncTables(CollectionDescriptor& d) {
    // Static because the property added below keeps a pointer to it, and that must stay valid as
    // long as any descriptor does.
    static const CollectionDescriptor tables = CollectionDescriptor::embeddedFromSchema(
        SyncTable::recordSchema(), []() -> std::unique_ptr<BaseConvert> { return std::make_unique<SyncTable>(); });
    // The text form goes out and the embedded list comes in under another name, so the tables are
    // stored once. This has to happen before the properties are numbered.
    d.properties.erase(std::remove_if(d.properties.begin(), d.properties.end(),
                                      [](const PropertyDescriptor& p) { return p.name == "tablesJson"; }),
                       d.properties.end());
    PropertyDescriptor p;
    p.name = "tables";
    p.kind = StoredKind::ListEmbedded;
    p.embedded = &tables;
    // The casts in these accessors are unchecked: they hold because fromSchema calls this function
    // only for the Synchronization collection.
    p.access.count = [](const BaseConvert& o) { return static_cast<const Synchronization&>(o).tables.size(); };
    p.access.at = [](const BaseConvert& o, size_t i) -> const BaseConvert& {
        return static_cast<const Synchronization&>(o).tables[i];
    };
    p.access.clear = [](BaseConvert& o) { static_cast<Synchronization&>(o).tables.clear(); };
    p.access.append = [](BaseConvert& o) -> BaseConvert& { return static_cast<Synchronization&>(o).tables.emplace_back(); };
    d.properties.push_back(std::move(p));
}

}  // namespace

// The order of the steps matters: fields, id check, embedded tables, numbering, then indexes and
// search text.
CollectionDescriptor CollectionDescriptor::fromSchema(const RecordSchema& schema,
                                                      std::unique_ptr<BaseConvert> (*make)(),
                                                      const std::vector<IndexSpec>& indexes,
                                                      const std::vector<std::string>& searchText) {
    CollectionDescriptor d;
    d.name = schema.className;
    d.make = make;
    addFields(d, schema, d.idField);
    // Run after the class's own fields, so if both tables hold an id, the common one is used.
    if (schema.hasBaseFields) addFields(d, BaseOM::baseSchema(), d.idField);
    if (!d.idField) throw std::invalid_argument("the records of " + d.name + " have no id");
    if (d.name == "Synchronization") embedSyncTables(d);
    d.numberProperties();
    // Added before the collection's own indexes, so a spec that repeats one of these names is
    // dropped. Records without the property just go without the index.
    for (const char* common : {"externalIntId", "isToSynchronize"})
        if (d.number(common) >= 0) addIndex(d, {{common}});
    if (d.number("sysUId") >= 0) addIndex(d, {{"sysUId#"}});
    for (const IndexSpec& spec : indexes) addIndex(d, spec);
    // The numbers are kept in the order given, not sorted, because searchTextName joins the names
    // in that order.
    for (const std::string& name : searchText) {
        const int n = d.number(name);
        if (n < 0) throw std::invalid_argument("search text of " + d.name + " over an unknown property " + name);
        const StoredKind kind = d.properties[static_cast<size_t>(n)].kind;
        if (kind != StoredKind::Text && kind != StoredKind::OptText && kind != StoredKind::ListText)
            throw std::invalid_argument("search text of " + d.name + " over " + name + ", which holds no text");
        d.searchText.push_back(static_cast<size_t>(n));
    }
    // The item's order flag: the order computation's setter writes it, a save keeps it.
    if (d.name == "Item") d.unstamped = d.number("isOrderComputed");
    // Built by the same function as every new record, so the defaults match what a constructor
    // leaves.
    d.defaults = make();
    return d;
}

// For Item this gives "search:itemId_names_analyticsIds_familyCode". Adding, removing or
// reordering a property changes the name.
std::string CollectionDescriptor::searchTextName() const {
    if (searchText.empty()) return "";
    std::string name = "search:";
    for (size_t i = 0; i < searchText.size(); ++i) name += (i ? "_" : "") + properties[searchText[i]].name;
    return name;
}

CollectionDescriptor CollectionDescriptor::embeddedFromSchema(const RecordSchema& schema,
                                                              std::unique_ptr<BaseConvert> (*make)()) {
    CollectionDescriptor d;
    d.name = schema.className;
    d.make = make;
    // Receives the id field, if there is one, and is then dropped: idField stays null, and an id
    // of the embedded record is not stored. The common base fields are not added either.
    const FieldInfo* id = nullptr;
    addFields(d, schema, id);
    d.numberProperties();
    d.defaults = make();
    return d;
}

namespace {

template <class T>
std::unique_ptr<BaseConvert> makeRecord() {
    // ItemOrder is built with arguments, and if constexpr keeps the plain construction from being
    // compiled for it. These values, 0 and empty texts, thereby also become its defaults.
    if constexpr (std::is_same_v<T, ItemOrder>) return std::make_unique<ItemOrder>(0, "", "", "");
    else return std::make_unique<T>();
}

template <class T>
std::shared_ptr<const CollectionDescriptor> describe(const std::vector<IndexSpec>& indexes = {},
                                                     const std::vector<std::string>& searchText = {}) {
    // Needed only to reach the schema, and destroyed on return; the descriptor keeps the address
    // of makeRecord<T> to build further records.
    const std::unique_ptr<BaseConvert> sample = makeRecord<T>();
    return std::make_shared<const CollectionDescriptor>(
        CollectionDescriptor::fromSchema(sample->schema(), &makeRecord<T>, indexes, searchText));
}

}  // namespace

// The list is built at the first call and then shared, so the reference stays valid until the
// program ends. If a description throws, the static remains uninitialized and the next call tries
// again.
const std::vector<std::shared_ptr<const CollectionDescriptor>>& companyCollections() {
    static const std::vector<std::shared_ptr<const CollectionDescriptor>> all = [] {
        // Each collection's own indexes, beside the common ones: the keys its stores look up and
        // walk in order.
        std::vector<std::shared_ptr<const CollectionDescriptor>> v = {
            describe<AccessRight>({{{"accessRightId"}}}),
            describe<Action>({{{"actionId#"}}, {{"thirdPartyId#"}}, {{"contactId#"}}, {{"actionFolderId#"}}, {{"docJournalId#", "docNumber"}}}),
            describe<ActionFolder>({{{"actionFolderId#"}}, {{"text1"}}}),
            describe<ActionType>({{{"actionTypeId#"}}}),
            describe<AdminLog>({{{"databaseTokenId"}}, {{"created"}}, {{"level", "message#"}}}),
            describe<AgentPos>({{{"agentPosId#"}}}),
            describe<Analytics>({{{"entity#", "level", "analyticsId"}}}),
            describe<AnalyticsStructure>(),
            describe<Attachment>({{{"attachmentId#"}}, {{"table#", "key#"}}}),
            describe<Barcode>({{{"barcodeId"}}, {{"barcode"}}, {{"itemId"}}, {{"number"}}}),
            describe<BatchSerial>({{{"batchSerialNumber"}}, {{"itemId"}}}),
            describe<BookingCategory>({{{"bookingCategoryId#"}}}),
            describe<Color>({{{"colorGridId"}}}),
            describe<ColorGrid>({{{"colorGridId"}}}),
            describe<Contact>({{{"contactId#"}}, {{"thirdPartyId#"}}, {{"name~"}}, {{"email#"}}}),
            describe<CustomField>({{{"apiTableId", "apiFieldName"}}}),
            describe<CustomTable>(),
            describe<Discount>({{{"discountId#"}}}),
            // Doc: the Peppol work lists' count walks the heads to send of each status from the start date.
            describe<Doc>({{{"docId#"}}, {{"journalId#", "number"}}, {{"date"}}, {{"thirdPartyId#"}},
                           {{"isToSendToPeppol", "peppolTechnicalStatus", "date"}}}),
            // DocPayment: the lines of a document by doc_id (ascending local id within it).
            describe<DocPayment>({{{"docPaymentId#"}}, {{"doc_id"}}, {{"number", "journalId#"}}, {{"number2", "journalId2#"}}}),
            // DocRow: the rows of a document by position, each entry carrying what the count and
            // the totals of a document read of its row; the rows of an item, and its open rows of
            // a journal type (status empty); the table browser's order (newest date first), each
            // entry carrying what the browser's filters test (the deletion mark, the date of a
            // known place), so that the rows a page skips are never read; and the deleted rows
            // that its count of the live ones takes from the total.
            describe<DocRow>({{{"docRowId#"}},
                              {{"doc_id", "rowOrder"},
                               {"deleted", "vatCode", "vatPc", "amount", "amountVatIncluded", "rowOrder", "date",
                                "journalType", "thirdPartyId"}},
                              {{"number", "journalId#"}}, {{"thirdPartyId#"}},
                              {{"itemId#", "journalType#", "status#"}}, {{"docRowId2#"}}, {{"docRowId3#"}},
                              {{"date"}, {"deleted", "date"}}, {{"deleted"}}}),
            describe<Inventory>({{{"itemId#", "colorId#", "warehouseCode#"}}}),
            // Item: the item list's free text looks in the code, the names, the analytic codes and
            // the family, as the SQLite store does.
            describe<Item>({{{"itemId"}}, {{"supplierThirdPartyId"}}}, {"itemId", "names", "analyticsIds", "familyCode"}),
            describe<ItemComponent>({{{"itemId#"}}, {{"componentItemId#"}}}),
            describe<ItemMinStock>({{{"itemId#", "warehouseCode#", "colorId#"}}}),
            describe<ItemOrder>({{{"item_id", "colorId#", "warehouseCode#"}}, {{"itemId", "colorId", "warehouseCode"}}}),
            describe<ItemPrice>({{{"itemPriceId#"}}, {{"type", "itemIdFamilyCode"}}, {{"thirdPartyId#"}}}),
            describe<Journal>({{{"journalId"}}}),
            describe<LookupCode>({{{"lookupTableId", "code"}}}),
            describe<LookupTable>({{{"lookupTableId"}}}),
            describe<Loyalty>({{{"number", "journalId#"}}, {{"thirdPartyId#"}}}),
            describe<Payment>({{{"paymentId#"}}}),
            describe<ProcessBL>({{{"start"}}, {{"lastUpdate"}}}),
            describe<ProcessData>({{{"processId", "rowOrder"}}}),
            describe<PurchaseVoucher>({{{"purchaseVoucherId#"}}}),
            describe<SizeGrid>({{{"sizeGridId"}}}),
            describe<Status>({{{"entity", "journalType", "status"}}}),
            describe<Synchronization>({{{"start"}}, {{"type", "lastUpdate"}}}),
            // ThirdParty: the list order of each role, as the SQLite indexes keep it, after the keys.
            describe<ThirdParty>({{{"thirdPartyId#"}}, {{"thirdPartyCode#"}}, {{"name~"}}, {{"contactName~"}}, {{"email~"}},
                                  {{"isHidden", "deleted", "name"}}, {{"isCustomer", "isHidden", "deleted", "name"}},
                                  {{"isSupplier", "isHidden", "deleted", "name"}}}),
            describe<User>({{{"userId"}}}),
            describe<UserGroup>({{{"userGroupId"}}}),
        };
        // The sort gives the promised order by name, so a new collection may be written anywhere
        // in the list above.
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a->name < b->name; });
        return v;
    }();
    return all;
}

}  // namespace neska
