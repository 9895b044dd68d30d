/*
 * Lists price entries by code, kind, third party and search text. The arguments become one filter
 * and one or more index walks: the walks narrow what is read, and the filter decides what belongs.
 * The results are gathered, sorted by priceListBefore and only then cut to the page, so a small
 * page still reads the whole selection.
 */
#include "store/objectdb_dao/item_price_idao.h"

#include <algorithm>
#include <memory>

#include "model/dictionary/tables/dic_item_price.h"

namespace neska {

template class BaseIDAO<ItemPrice>;

namespace {

constexpr const char* kKindCode = "type_itemIdFamilyCode";

// The order of the price list: kind, code, quantity, date (none first), local id.
bool priceListBefore(const ItemPrice& a, const ItemPrice& b) {
    if (a.type != b.type) return a.type < b.type;
    if (a.itemIdFamilyCode != b.itemIdFamilyCode) return a.itemIdFamilyCode < b.itemIdFamilyCode;
    if (a.qtyFrom != b.qtyFrom) return a.qtyFrom < b.qtyFrom;
    // An entry without a date comes before a dated one. Past this line both have a date or neither
    // has, so the next line may test a alone and still read the date of b.
    if (a.dateFrom.has_value() != b.dateFrom.has_value()) return !a.dateFrom.has_value();
    if (a.dateFrom && *a.dateFrom != *b.dateFrom) return *a.dateFrom < *b.dateFrom;
    // std::sort does not keep equal entries in place, so the local id settles ties and pages stay
    // repeatable.
    return a.id < b.id;
}

}  // namespace

ItemPriceIDAO::ItemPriceIDAO() : BaseIDAO(std::make_shared<DicItemPrice>()) {}

Result<std::vector<ItemPrice>> ItemPriceIDAO::getListSync(int64_t count, const std::string& code, int64_t type,
                                                          const std::string& thirdPartyId, bool deleted,
                                                          const std::string& search, int64_t offset) const {
    SqlFilterMap filters;
    if (!code.empty()) filters.set("itemIdFamilyCode", code);
    if (!thirdPartyId.empty()) filters.set("thirdPartyId", thirdPartyId);
    if (type != 0) {
        filters.set("type", type);
    } else {
        filters.set("type>=", int64_t{1});
        filters.set("type<=", int64_t{6});
    }
    filters.set("deleted", deleted);
    ObjectDbFilter filter;
    if (std::string e = ObjectDbFilter::fromFilters(filters, search, {"itemIdFamilyCode"}, recordSchema(), filter);
        !e.empty())
        return failure(e);

    // The walks that the arguments fix, each of an index.
    std::vector<IndexRange> walks;
    if (!code.empty() && type != 0) {
        walks.push_back(IndexRange::equalTo(kKindCode, {DynValue(type), DynValue(code)}));
    } else if (!thirdPartyId.empty()) {
        // A third party goes before a code without a kind: one walk instead of six, with the code
        // left to the filter.
        walks.push_back(IndexRange::equalTo("thirdPartyId", {DynValue(thirdPartyId)}));
    } else if (!code.empty()) {
        // The index starts with the kind, so a code alone cannot be looked up in it: one walk for
        // each kind that the filter lets through.
        for (int64_t kind = 1; kind <= 6; ++kind)
            walks.push_back(IndexRange::equalTo(kKindCode, {DynValue(kind), DynValue(code)}));
    } else if (type != 0) {
        walks.push_back(IndexRange::equalTo(kKindCode, {DynValue(type)}));
    } else {
        walks.push_back(IndexRange::equalTo(kKindCode).lower(DynValue(int64_t{1})).upper(DynValue(int64_t{6})));
    }
    std::vector<ItemPrice> all;
    for (const IndexRange& range : walks) {
        ObjectDbQuery q = ObjectDbQuery::walk(range);
        q.filter = filter;
        Result<std::vector<ItemPrice>> found = typed(findRecords("getListSync", q));
        if (!found.ok()) return failure(found.error());
        for (ItemPrice& p : found.value()) all.push_back(std::move(p));
    }
    std::sort(all.begin(), all.end(), priceListBefore);
    // Without a positive count the offset has no effect.
    if (count <= 0) return all;
    // Both ends are held within the list: of 10 entries, offset 8 and count 5 give the last two,
    // offset 20 gives none, and a negative offset starts at 0.
    const size_t from = std::min(all.size(), static_cast<size_t>(std::max<int64_t>(0, offset)));
    const size_t to = std::min(all.size(), from + static_cast<size_t>(count));
    return std::vector<ItemPrice>(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(from)),
                                  std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(to)));
}

}  // namespace neska
