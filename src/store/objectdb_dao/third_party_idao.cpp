/*
 * Finds third parties by a single key, lists them by role, pages through them and looks for
 * another record holding the same key. The single-key reads share firstAt, which walks one index
 * at one value. The role lists share listWith, while getListPageSync builds its own query so that
 * it can resume after a cursor. Search fields and sort order come from ThirdPartySDAO, so a change
 * there reaches both the lists and the pages.
 */
#include "store/objectdb_dao/third_party_idao.h"

#include <memory>
#include <utility>

#include "base/tools/string_tools.h"
#include "model/dictionary/tables/dic_third_party.h"
#include "store/objectdb_dao/collection_descriptor.h"

namespace neska {

template class BaseIDAO<ThirdParty>;

ThirdPartyIDAO::ThirdPartyIDAO() : BaseIDAO(std::make_shared<DicThirdParty>()) {}

// The first record of the walk of one index at that value, deleted ones left out unless asked.
Result<std::optional<ThirdParty>> ThirdPartyIDAO::firstAt(const char* operation, const char* index, DynValue value,
                                                          bool withDeleted) const {
    ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo(index, {std::move(value)}));
    if (!withDeleted) q.filter = ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true});
    q.limit = 1;
    Result<std::vector<ThirdParty>> records = typed(findRecords(operation, q));
    // An error is passed on, while an empty result becomes nullopt, so a caller can tell a failed
    // read from a missing record.
    if (!records.ok()) return failure(records.error());
    if (records->empty()) return std::nullopt;
    return std::move(records->front());
}

Result<std::optional<ThirdParty>> ThirdPartyIDAO::getByThirdPartyCodeSync(const std::string& code) const {
    return firstAt("getByThirdPartyCodeSync", "thirdPartyCode", DynValue(code), false);
}

Result<std::optional<ThirdParty>> ThirdPartyIDAO::getByEmailSync(const std::string& email) const {
    // The index folds the ASCII letters; the walk checks each entry on its record.
    return firstAt("getByEmailSync", "email", DynValue(email), false);
}

Result<std::optional<ThirdParty>> ThirdPartyIDAO::getByExternalIdSync(int64_t externalIntId) const {
    // The true lets deleted records through, so the caller has to look at the deleted flag of what
    // it gets.
    return firstAt("getByExternalIdSync", "externalIntId", DynValue(externalIntId), true);
}

Result<std::vector<ThirdParty>> ThirdPartyIDAO::listWith(SqlFilterMap filters, int64_t count,
                                                         const std::string& filter, bool isDeleted, bool isHidden,
                                                         int64_t offset) const {
    // The two flags are equality filters, not switches that widen the list: isDeleted = true lists
    // deleted records alone.
    SqlFilterMap all{{"deleted", isDeleted}, {"isHidden", isHidden}};
    for (const auto& [key, value] : filters) all.set(key, value);
    return getListFilterSync({.count = count,
                              .filters = std::move(all),
                              .listSearchProperties = ThirdPartySDAO::searchProperties(),
                              .offset = offset,
                              .search = filter,
                              .sortProperties = ThirdPartySDAO::sortProperties()});
}

Result<std::vector<ThirdParty>> ThirdPartyIDAO::getListAllSync(int64_t count, const std::string& filter,
                                                               bool isDeleted, bool isHidden, int64_t offset) const {
    return listWith({}, count, filter, isDeleted, isHidden, offset);
}

Result<std::vector<ThirdParty>> ThirdPartyIDAO::getListCustomersSync(int64_t count, const std::string& filter,
                                                                     bool isDeleted, bool isHidden,
                                                                     int64_t offset) const {
    return listWith({{"isCustomer", true}}, count, filter, isDeleted, isHidden, offset);
}

Result<std::vector<ThirdParty>> ThirdPartyIDAO::getListSuppliersSync(int64_t count, const std::string& filter,
                                                                     bool isDeleted, bool isHidden,
                                                                     int64_t offset) const {
    return listWith({{"isSupplier", true}}, count, filter, isDeleted, isHidden, offset);
}

Result<std::vector<ThirdParty>> ThirdPartyIDAO::getListWarehousesSync(int64_t count, const std::string& filter,
                                                                      bool isDeleted, bool isHidden,
                                                                      int64_t offset) const {
    // The operator is part of the filter key: warehouses are chosen by a greater-than test on
    // their code, where customers and suppliers have a flag.
    return listWith({{"warehouseCode>", ""}}, count, filter, isDeleted, isHidden, offset);
}

Result<std::vector<ThirdParty>> ThirdPartyIDAO::getListPageSync(const ThirdPartyListQuery& query) const {
    SqlFilterMap filters{{"deleted", query.isDeleted}, {"isHidden", query.isHidden}};
    // customerPos selects the same records as customer, and all adds no condition.
    switch (query.type) {
        case ThirdPartyType::customer:
        case ThirdPartyType::customerPos: filters.set("isCustomer", true); break;
        case ThirdPartyType::supplier: filters.set("isSupplier", true); break;
        case ThirdPartyType::warehouse: filters.set("warehouseCode>", ""); break;
        case ThirdPartyType::all: break;
    }
    std::vector<ObjectDbFilter> extra;
    if (query.after) {
        const DynValue name(query.after->name);
        // Keeps what follows the cursor in (name, id) order, so it relies on the sort order being
        // name, then id. After ("Dupont", 7), ("Durand", 2) passes by its name and ("Dupont", 9)
        // by its id, while ("Dupont", 7) itself fails. Records sharing a name across a page
        // boundary are thus neither repeated nor skipped.
        extra.push_back(ObjectDbFilter::orGroup(
            {ObjectDbFilter::where({"name", ObjectDbOp::greater, name, true}),
             ObjectDbFilter::andGroup({ObjectDbFilter::where({"name", ObjectDbOp::equal, name, true}),
                                       ObjectDbFilter::where({"id", ObjectDbOp::greater, DynValue(query.after->id), true})})}));
    }
    // With a cursor the offset is forced to 0, because the condition above already drops the
    // earlier records and an offset would skip unseen ones.
    Result<ObjectDbQuery> q = listQuery({.count = query.count,
                                         .filters = std::move(filters),
                                         .listSearchProperties = ThirdPartySDAO::searchProperties(),
                                         .offset = query.after ? 0 : query.offset,
                                         .search = query.search,
                                         .sortProperties = ThirdPartySDAO::sortProperties()},
                                        extra);
    if (!q.ok()) return failure(q.error());
    // A reference into q, so the bound set below is part of the query that findRecords receives.
    ObjectDbQuery& walk = q.value();
    // A walk in name order starts at the cursor's name rather than at the first name.
    if (query.after && walk.range && walk.sort.empty()) {
        const IndexDescriptor* index = nullptr;
        // The descriptor tells how many components the chosen index has; if none is found, index
        // stays null and the walk keeps its full range.
        for (const auto& d : companyCollections())
            if (d->name == collection()) index = d->findIndex(walk.range->index);
        // The bound falls on the component after the equal ones, so these must cover all but the
        // last: two equal values in an index of three. It is inclusive because later ids under the
        // cursor's own name are still due; the filter drops the earlier ones. Without this bound
        // the page holds the same records but the walk reads more.
        if (index && walk.range->equal.size() + 1 == index->components.size() && !walk.range->from &&
            !walk.range->descending)
            walk.range->lower(DynValue(query.after->name), true);
    }
    return typed(findRecords("getListPageSync", walk));
}

Result<std::optional<ThirdParty>> ThirdPartyIDAO::getByVatNumberSync(const std::string& vatCountryCode,
                                                                     const std::string& vatNumber) const {
    if (vatNumber.empty()) return std::nullopt;
    // The separators are removed from the stored number after reading, so the query narrows by
    // country alone and the loop compares. The argument is not stripped: it must arrive without
    // separators to match.
    Result<std::vector<ThirdParty>> candidates =
        getListFilterSync({.filters = {{"vatCountryCode", vatCountryCode}, {"deleted", false}}});
    if (!candidates.ok()) return failure(candidates.error());
    for (ThirdParty& candidate : candidates.value())
        if (StringTools::removeSeparators(candidate.vatNumber) == vatNumber) return std::move(candidate);
    return std::nullopt;
}

// Tries thirdPartyId first, then the code. otherThan leaves out the record itself, so saving it
// again does not clash with its own stored copy.
Result<std::optional<ThirdParty>> ThirdPartyIDAO::getSameKeyObjectSync(const ThirdParty& record) const {
    Result<std::optional<ThirdParty>> byId = firstOf(
        "getSameKeyObject", {.count = 1, .filters = {{"thirdPartyId", record.thirdPartyId}, {"deleted", false}}},
        {otherThan(record.id)});
    // Returns here on an error, on a match, or when there is no code to try, in which case the
    // empty result stands.
    if (!byId.ok() || byId.value() || record.thirdPartyCode.empty()) return byId;
    // Both role flags must be equal for a clash: a customer and a supplier may share the code
    // "C1", and so may a customer and a record that is both.
    return firstOf("getSameKeyObject",
                   {.count = 1,
                    .filters = {{"thirdPartyCode", record.thirdPartyCode},
                                {"deleted", false},
                                {"isCustomer", record.isCustomer},
                                {"isSupplier", record.isSupplier}}},
                   {otherThan(record.id)});
}

}  // namespace neska
