#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/dictionary/dic_field.h"
#include "model/om_api/discount.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/item.h"
#include "model/om_api/journal.h"
#include "store/dao_sqlite/sql_filter.h"

namespace neska {

// One criteria field of the multi-criteria discounts, built from a setting "DISCOUNT_FIELD_<n>".
struct TableDicField {
    std::string tableAlias;       // "I": the item
    std::string tableLabel;       // the translated "Item"
    std::string analyticsEntity;  // "A" for an analytics level, else ""
    DicField dicField;            // the item field the criterion reads
    std::string fieldName;        // the label shown: the field's, or the analytics level's name
    int64_t analyticsIndex = -1;  // 0-based analytics level, else -1
};

// What a discount gives a row: a percentage, or a unit price (both 0: no discount).
struct DiscountPrice {
    double discountPc = 0;
    double price = 0;
    bool operator==(const DiscountPrice&) const = default;
};

// The multi-criteria discounts, and the one that applies to a document row: the first, in
// evaluation order, whose period holds the document's date and whose filled criteria all equal
// the row's values (exactly, case-sensitive; a blank criterion accepts anything).
//
// A discount of type 1 (purchase) never prices a row of a customer journal, one of type 2 (sale)
// never a row of a supplier journal; type 0, and every other journal (none included), take
// every discount. A document without journal is priced as one of another journal (prices
// without VAT).
//
// Pricing keeps, per thread, the criteria fields and the sorted discounts; they are dropped
// with the session caches and by every write of a discount (on any thread).
class DiscountLDAO {
public:
    static constexpr const char* kFieldPrefix = "DISCOUNT_FIELD_";

    // (0, 0) while the option "DISCOUNT_CRIT" is off, no criteria field is configured, or no
    // discount applies. The item may be absent (an empty item then).
    static Result<DiscountPrice> getDiscountPrice(const Doc& doc, const DocRow& row, const Item* item);

    // The configured criteria fields in the order of their numbers, up to the first that is
    // missing or not understood (logged).
    static Result<std::vector<TableDicField>> getListTableDicFields();
    // "art.<server name of an item field>" or "art.ANA<level>"; none for any other text.
    static Result<std::optional<TableDicField>> getTableDicField(const std::string& text);
    // The highest evaluation order, deleted discounts included; 0 when none.
    static Result<int64_t> getMaxEvaluationOrder();

    struct ListOptions {
        int64_t count = 0;     // 0: all (the offset then counts for nothing)
        std::string filter{};  // a text one of the criterion values contains (case-sensitive)
        bool isDeleted = false;
        int64_t offset = 0;
    };
    // By evaluation order (then as stored).
    static Result<std::vector<Discount>> getList(const ListOptions& options);
    static Result<std::vector<Discount>> getList() { return getList(ListOptions{}); }

private:
    // Both bounds absent: true; else a missing date: false; the bounds given are inclusive.
    static bool _dateIsBetween(const std::optional<DateTime>& date, const std::optional<DateTime>& from,
                               const std::optional<DateTime>& to);
    // Every criterion value below the shorter of the two lists is blank or equal to the value.
    static bool _allMatch(const Discount& discount, const std::vector<std::string>& values);
    static std::string _discountToString(const Discount& discount);
public:

    // --- The operation set ---

    // A new unsaved discount with a tested sysUId and discountId, sized.
    static Result<Discount> create();
    static void resize(Discount& discount);
    // Sized after reading.
    static Result<std::optional<Discount>> get(int64_t id);
    static Result<std::optional<Discount>> getByDiscountIdSync(const std::string& discountId);
    static Result<std::optional<Discount>> getByExternalIdSync(int64_t externalIntId);
    static Result<std::optional<Discount>> getLocalObject(const Discount& imported);
    [[nodiscard]] static std::string justSaveSync(Discount& discount);
    [[nodiscard]] static std::string justSaveAllSync(std::vector<Discount>& discounts);
    // The rights check, then the discountId must be given.
    [[nodiscard]] static std::string canSave(const Discount& discount);
    // Checked, stamped, stored, and in a cloud folder marked and exported ("discount").
    [[nodiscard]] static std::string save(Discount& discount, bool callCanSave = true, bool isToSynchronize = true);
    static Result<std::optional<Discount>> getSameKeyObject(const Discount& discount);
    // Network: may call the server; run it as a background job.
    [[nodiscard]] static std::string delete_(Discount& discount);
    [[nodiscard]] static std::string cloudDelete(const Discount& discount);
    [[nodiscard]] static std::string undelete(Discount& discount);
    [[nodiscard]] static std::string canRecreateOnCloud(const Discount& discount);
    static Result<int64_t> countAll();
    static Result<int64_t> countToSynchronize();
    static Result<std::vector<Discount>> getToSynchronize();
    static Result<int64_t> getLastExternalIntId();
    static Result<std::vector<int64_t>> getExternalIds();
    // By type; count 0: all.
    static Result<std::vector<Discount>> getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset = 0);
    static Result<int64_t> getCountFilter(const SqlFilterMap& filters);
    static void deleteAllSync();

    // Drops the pricing caches of every thread (each drops its copy at its next use).
    static void clearCache();
};

}  // namespace neska
