#include "store/dao_client/discount_ldao.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/date_tools.h"
#include "base/services/folder_hooks.h"
#include "base/tools/numeric_tools.h"
#include "model/dictionary/tables/dic_discount.h"
#include "model/dictionary/tables/dic_item.h"
#include "store/dao/discount_dao.h"
#include "store/dao_client/analytics_structure_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/table_sdaos.h"
#include "store/objectdb_dao/discount_idao.h"

namespace neska {

namespace {

// Counts the writes of discounts (and the clears): a thread whose cache was filled before the
// last one drops it at its next use.
std::atomic<uint64_t> discountWrites{0};
void discountsWritten() { discountWrites.fetch_add(1, std::memory_order_acq_rel); }

struct DiscountOps : TableLDAO<DiscountOps, Discount, DiscountSDAO, DiscountIDAO> {
    static constexpr const char* kClassName = "DiscountLDAO";
    static constexpr const char* kCollection = "discounts";

    static Result<std::optional<Discount>> getLocalByKey(const Discount& imported) {
        return DiscountLDAO::getByDiscountIdSync(imported.discountId);
    }
    static std::vector<SqlSortProperty> fixedSort() { return {BaseLDAO::sqlSortAsc("type")}; }
    static std::string canSave(const Discount& discount) {
        if (std::string m = RightService::canSaveObj(discount); !m.empty()) return m;
        if (discount.discountId.empty()) return "discountId is mandatory";
        return "";
    }
    static std::string sameKeyMessage(const Discount& discount) {
        return TS::lArgs("1329^Another discount with the same key '{0}' already exists", {discount.discountId});
    }
    static std::optional<std::vector<Discount>> serverGetList(const std::string& where) {
        return DiscountDAO::getList(SessionService::apiParam(), where);
    }
    static std::string sameKeyLines(const std::string& text, const Discount& local, const Discount& server) {
        return AttachmentLDAO::_add(text, local.discountId, server.discountId, "discountId/discountid");
    }
    static std::string serverName(const Discount& server) { return server.discountId; }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1328^Another discount with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const Discount& discount) { DiscountDAO::deleteOne(discount); }

    // Every store of a discount goes through these (save, delete and undelete too).
    static std::string justSaveSync(Discount& discount) {
        std::string error = TableLDAO::justSaveSync(discount);
        discountsWritten();
        return error;
    }
    static std::string justSaveAllSync(std::vector<Discount>& discounts) {
        std::string error = TableLDAO::justSaveAllSync(discounts);
        discountsWritten();
        return error;
    }
    static void deleteAllSync() {
        TableLDAO::deleteAllSync();
        discountsWritten();
    }
};

// A discount as the evaluation reads it: its filled criteria (index, exact value), found once.
struct CompiledDiscount {
    Discount discount;
    std::vector<std::pair<size_t, std::string>> filled;
};

// The discounts that can match a row, found without judging each one: a discount whose first
// filled criterion (among the criteria in use) is criterion i with value v can match only a row
// whose value i is v; one without any filled criterion in use can match every row. Each list
// holds places in the evaluation order, ascending.
struct DiscountCandidates {
    size_t criteria = 0;  // the number of criteria it was built for
    std::vector<uint32_t> open;
    std::vector<std::unordered_map<std::string, std::vector<uint32_t>>> byValue;
    // The first discount that reads the journal for its kind (type 1 or 2), if any: the full
    // evaluation reads the journal there, and a read that fails fails the price.
    std::optional<uint32_t> firstByJournal;
};

// What pricing keeps between rows.
struct DiscountCache {
    uint64_t writes = 0;
    bool haveDiscounts = false;
    std::vector<CompiledDiscount> discounts;  // not deleted, in evaluation order
    std::optional<DiscountCandidates> candidates;  // over discounts, built at the first row
    // The criteria fields and the setting texts they were built from.
    bool haveFields = false;
    std::vector<std::string> fieldTexts;
    std::vector<TableDicField> fields;
    // Criteria settings known to be unset; a setting that is set is kept by the settings cache.
    std::map<int64_t, bool> unsetTexts;
};
thread_local DiscountCache discountCache;

DiscountCache& discountPricing() {
    const uint64_t writes = discountWrites.load(std::memory_order_acquire);
    if (discountCache.writes != writes) {
        discountCache = DiscountCache{};
        discountCache.writes = writes;
    }
    return discountCache;
}

// Whether one of the criterion values contains the text, with regard to case. Done here rather
// than as a LIKE of the stored list, which ignores case and may match across two values.
bool criterionValuesContain(const Discount& discount, const std::string& text) {
    for (const std::string& value : discount.fieldValues)
        if (value.find(text) != std::string::npos) return true;
    return false;
}

// Verbose lines go only to the console: their text is not even built unless it shows them.
bool verboseShown() { return LogService::logLevelConsole <= 1; }

std::string twoDecimals(double value) { return NumericTools::formatFixed(value, 2); }

// The expression of a criterion, as the log shows it: "I.familyCode", "I.analyticsIds#1".
std::string criterionExpression(const TableDicField& field) {
    std::string text = field.tableAlias + "." + field.dicField.name;
    if (field.analyticsIndex >= 0) text += "#" + std::to_string(field.analyticsIndex);
    return text;
}

// The row's value of one criterion: the item's field as text (for an analytics level, that
// level's code).
std::string criterionValue(const TableDicField& field, const Item& item) {
    if (!field.dicField.toText) return "";
    const std::optional<int64_t> index =
        field.analyticsIndex >= 0 ? std::optional<int64_t>(field.analyticsIndex) : std::nullopt;
    try {
        return field.dicField.toText(item, index, "");
    } catch (const std::exception& e) {
        // Matches no filled criterion.
        return e.what();
    }
}

// The setting naming criterion n; "" when unset.
Result<std::string> criterionSetting(int64_t n) {
    Result<DynValue> value = FolderHooks::readSettingIsolate(DiscountLDAO::kFieldPrefix + std::to_string(n), DynValue(""));
    if (!value.ok()) return failure(value.error());
    return value->isString() ? value->asString() : std::string();
}

// The same through the cache: an unset setting is asked again only once the settings cache
// holds a value for it.
Result<std::string> cachedCriterionSetting(DiscountCache& cache, int64_t n) {
    bool& unset = cache.unsetTexts[n];
    if (unset) {
        std::optional<DynValue> saved = CacheService::getSetting(DiscountLDAO::kFieldPrefix + std::to_string(n));
        if (!saved || !saved->isString() || saved->asString().empty()) return std::string();
        unset = false;
        return saved->asString();
    }
    Result<std::string> text = criterionSetting(n);
    if (text.ok() && text->empty()) unset = true;
    return text;
}

// The criteria fields, built again only when their settings changed.
Result<const std::vector<TableDicField>*> cachedFields(DiscountCache& cache) {
    std::vector<std::string> texts;
    const int64_t count = FolderHooks::count("CRIT_DISC");
    for (int64_t n = 1; n <= count; ++n) {
        Result<std::string> text = cachedCriterionSetting(cache, n);
        if (!text.ok()) return failure(text.error());
        texts.push_back(std::move(text).value());
        if (texts.back().empty()) break;
    }
    if (!cache.haveFields || texts != cache.fieldTexts) {
        Result<std::vector<TableDicField>> fields = DiscountLDAO::getListTableDicFields();
        if (!fields.ok()) return failure(fields.error());
        cache.fields = std::move(fields).value();
        cache.fieldTexts = std::move(texts);
        cache.haveFields = true;
    }
    return &cache.fields;
}

Result<const std::vector<CompiledDiscount>*> cachedDiscounts(DiscountCache& cache) {
    if (!cache.haveDiscounts) {
        Result<std::vector<Discount>> all = DiscountLDAO::getList();
        if (!all.ok()) return failure(all.error());
        cache.discounts.clear();
        cache.candidates.reset();
        for (Discount& d : all.value()) {
            CompiledDiscount c{std::move(d), {}};
            for (size_t i = 0; i < c.discount.fieldValues.size(); ++i)
                if (!StringTools::trim(c.discount.fieldValues[i]).empty()) c.filled.emplace_back(i, c.discount.fieldValues[i]);
            cache.discounts.push_back(std::move(c));
        }
        cache.haveDiscounts = true;
    }
    return &cache.discounts;
}

const DiscountCandidates& cachedCandidates(DiscountCache& cache, size_t criteria) {
    if (cache.candidates && cache.candidates->criteria == criteria) return *cache.candidates;
    DiscountCandidates& c = cache.candidates.emplace();
    c.criteria = criteria;
    c.byValue.resize(criteria);
    for (uint32_t at = 0; at < cache.discounts.size(); ++at) {
        const CompiledDiscount& d = cache.discounts[at];
        if (!c.firstByJournal && (d.discount.type == 1 || d.discount.type == 2)) c.firstByJournal = at;
        const auto first = std::find_if(d.filled.begin(), d.filled.end(),
                                        [&](const std::pair<size_t, std::string>& f) { return f.first < criteria; });
        if (first == d.filled.end()) c.open.push_back(at);
        else c.byValue[first->first][first->second].push_back(at);
    }
    return c;
}

// The places of the discounts that can match a row of those criterion values, ascending.
std::vector<uint32_t> candidatesFor(const DiscountCandidates& c, const std::vector<std::string>& values) {
    std::vector<const std::vector<uint32_t>*> lists{&c.open};
    for (size_t i = 0; i < c.byValue.size() && i < values.size(); ++i)
        if (auto found = c.byValue[i].find(values[i]); found != c.byValue[i].end()) lists.push_back(&found->second);
    std::vector<uint32_t> out;
    for (const std::vector<uint32_t>* list : lists) out.insert(out.end(), list->begin(), list->end());
    // Each discount lies in one list at most: a sort puts them back in the evaluation order.
    if (lists.size() > 1) std::sort(out.begin(), out.end());
    return out;
}

// One filled criterion against the row's value: exact, with regard to case.
bool criterionMatches(const std::string& criterion, const std::string& value) {
    const bool equal = value == criterion;
    if (verboseShown())
        LogService::verbose("    '" + criterion + "'" + (equal ? " == " : " != ") + "'" + value + "'" +
                            (equal ? " ok" : " -> no match"));
    return equal;
}

// _allMatch over the filled criteria found beforehand.
bool filledMatch(const CompiledDiscount& c, const std::vector<std::string>& values) {
    for (const auto& [i, criterion] : c.filled) {
        if (i >= values.size()) continue;
        if (!criterionMatches(criterion, values[i])) return false;
    }
    return true;
}

// The two facts of the document's journal that a discount reads (its kind and whether its
// prices include VAT), read alone: turning the whole journal into a record cost more than all
// the discounts of a row. None without a journal (or for a code no journal has).
Result<std::optional<Journal>> journalOf(const Doc& doc) {
    if (doc.journalId.empty()) return std::optional<Journal>{};
    Result<std::optional<Journal>> facts = JournalLDAO::getPricingFactsSync(doc.journalId);
    if (!facts.ok()) LogService::error("DiscountLDAO.getDiscountPrice: " + facts.error());
    return facts;
}

}  // namespace

// --- Criteria ---

Result<std::optional<TableDicField>> DiscountLDAO::getTableDicField(const std::string& text) {
    const std::vector<std::string> parts = StringTools::split(text, ".");
    if (parts.size() != 2 || parts[0] != SyncTables::codeOf<Item>()) return std::optional<TableDicField>{};
    TableDicField field;
    field.tableLabel = TS::l("285^Item");
    field.tableAlias = "I";
    const DicItem items;
    const std::string& name = parts[1];
    if (StringTools::startsWith(name, "ANA")) {
        field.analyticsEntity = "A";
        const std::string rest = name.substr(3);
        const int64_t level = NumericTools::parseInt(rest).value_or(0);
        field.analyticsIndex = level - 1;
        if (field.analyticsIndex < 0) return std::optional<TableDicField>{};
        const DicField* analytics = items.field("analyticsIds");
        if (!analytics) return std::optional<TableDicField>{};
        field.dicField = *analytics;
        // Asked only for a real level: the name's reader makes a level it does not find.
        Result<std::string> levelName = AnalyticsStructureLDAO::getNameSync(rest);
        if (!levelName.ok()) return failure(levelName.error());
        field.fieldName = levelName.value();
        return std::optional<TableDicField>(std::move(field));
    }
    const DicField* found = items.getDicFieldByApiName(name);
    if (!found) return std::optional<TableDicField>{};
    field.dicField = *found;
    field.fieldName = found->label;
    return std::optional<TableDicField>(std::move(field));
}

Result<std::vector<TableDicField>> DiscountLDAO::getListTableDicFields() {
    std::vector<TableDicField> fields;
    const int64_t count = FolderHooks::count("CRIT_DISC");
    for (int64_t n = 1; n <= count; ++n) {
        Result<std::string> text = criterionSetting(n);
        if (!text.ok()) return failure(text.error());
        if (text->empty()) {
            LogService::error(kFieldPrefix + std::to_string(n) + " not defined");
            break;
        }
        Result<std::optional<TableDicField>> field = getTableDicField(text.value());
        if (!field.ok()) return failure(field.error());
        if (!field.value()) {
            LogService::error(kFieldPrefix + std::to_string(n) + " '" + text.value() + "' not found");
            break;
        }
        fields.push_back(std::move(*field.value()));
    }
    return fields;
}

// --- The discount of a row ---

bool DiscountLDAO::_dateIsBetween(const std::optional<DateTime>& date, const std::optional<DateTime>& from,
                                  const std::optional<DateTime>& to) {
    if (!from && !to) return true;
    if (!date) return false;
    if (from && *date < *from) return false;
    if (to && *date > *to) return false;
    return true;
}

bool DiscountLDAO::_allMatch(const Discount& discount, const std::vector<std::string>& values) {
    const size_t n = std::min(discount.fieldValues.size(), values.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string& criterion = discount.fieldValues[i];
        if (StringTools::trim(criterion).empty()) continue;
        if (!criterionMatches(criterion, values[i])) return false;
    }
    return true;
}

std::string DiscountLDAO::_discountToString(const Discount& discount) {
    std::string text = "  discount: ";
    for (size_t i = 0; i < discount.fieldValues.size(); ++i)
        text += "f" + std::to_string(i) + " = '" + discount.fieldValues[i] + "' ";
    text += " from " + DateTools::ddMMyyHH(discount.dateFrom) + " to " + DateTools::ddMMyyHH(discount.dateTo);
    text += " => " + twoDecimals(discount.unitPrice) + " € / " + twoDecimals(discount.finalPrice) + " € - " +
            NumericTools::formatShortest(discount.discountPc) + " %";
    return text;
}

Result<DiscountPrice> DiscountLDAO::getDiscountPrice(const Doc& doc, const DocRow& /*row*/, const Item* item) {
    if (!FolderHooks::use("DISCOUNT_CRIT")) return DiscountPrice{};
    DiscountCache& cache = discountPricing();
    Result<const std::vector<TableDicField>*> fields = cachedFields(cache);
    if (!fields.ok()) return failure(fields.error());
    if (fields.value()->empty()) return DiscountPrice{};

    const Item empty;
    const Item& source = item ? *item : empty;
    std::vector<std::string> values;
    std::string line;
    for (const TableDicField& field : *fields.value()) {
        values.push_back(criterionValue(field, source));
        line += criterionExpression(field) + " = '" + values.back() + "' ";
    }
    LogService::info(line);

    Result<const std::vector<CompiledDiscount>*> discounts = cachedDiscounts(cache);
    if (!discounts.ok()) return failure(discounts.error());

    // Read once, and only when a discount needs it.
    std::optional<std::optional<Journal>> journal;
    auto theJournal = [&]() -> Result<const Journal*> {
        if (!journal) {
            Result<std::optional<Journal>> read = journalOf(doc);
            if (!read.ok()) return failure(read.error());
            journal = std::move(read).value();
        }
        return *journal ? &**journal : nullptr;
    };

    // The first discount in evaluation order that applies: the answer, none, or the error.
    auto judge = [&](const CompiledDiscount& compiled) -> std::optional<Result<DiscountPrice>> {
        const Discount& discount = compiled.discount;
        if (discount.type == 1 || discount.type == 2) {
            Result<const Journal*> j = theJournal();
            if (!j.ok()) return failure(j.error());
            const std::string type = j.value() ? j.value()->type : std::string();
            if ((discount.type == 1 && JournalLDAO::isTypeCustomer(type)) ||
                (discount.type == 2 && JournalLDAO::isTypeSupplier(type))) {
                if (verboseShown()) LogService::verbose(_discountToString(discount) + " -> not for this journal");
                return std::nullopt;
            }
        }
        if (!_dateIsBetween(doc.date, discount.dateFrom, discount.dateTo)) {
            if (verboseShown())
                LogService::verbose(_discountToString(discount) + " -> " + DateTools::ddMMyyHH(doc.date) + " out dates");
            return std::nullopt;
        }
        if (!filledMatch(compiled, values)) {
            if (verboseShown()) LogService::verbose(_discountToString(discount) + " -> no match");
            return std::nullopt;
        }
        Result<const Journal*> j = theJournal();
        if (!j.ok()) return failure(j.error());
        const bool vatIncluded = j.value() && j.value()->isVatIncluded;
        DiscountPrice answer;
        answer.price = vatIncluded ? discount.finalPrice : discount.unitPrice;
        answer.discountPc = answer.price != 0 ? 0.0 : discount.discountPc;
        LogService::info(_discountToString(discount) + " -> MATCH => return(" + twoDecimals(answer.discountPc) + ", " +
                         twoDecimals(answer.price) + ")");
        return answer;
    };

    const std::vector<CompiledDiscount>& all = *discounts.value();
    // The verbose log tells of every discount: then each one is judged.
    if (verboseShown()) {
        for (const CompiledDiscount& compiled : all)
            if (std::optional<Result<DiscountPrice>> answer = judge(compiled)) return std::move(*answer);
        return DiscountPrice{};
    }
    // Otherwise only those whose criteria can match; the others would be passed over all the same.
    const DiscountCandidates& candidates = cachedCandidates(cache, values.size());
    for (const uint32_t at : candidatesFor(candidates, values))
        if (std::optional<Result<DiscountPrice>> answer = judge(all[at])) return std::move(*answer);
    // Judging them all would have read the journal at the first discount for one kind of journal.
    if (candidates.firstByJournal) {
        Result<const Journal*> j = theJournal();
        if (!j.ok()) return failure(j.error());
    }
    return DiscountPrice{};
}

// --- Lists ---

Result<std::vector<Discount>> DiscountLDAO::getList(const ListOptions& o) {
    // With a text the page is cut after the text test, so every discount is read.
    const bool byText = !o.filter.empty();
    SqlFilterMap filters{{"deleted", o.isDeleted}};
    // The store's test ignores the case of ASCII letters: it only narrows the rules down to those
    // the exact test below may keep.
    if (byText) filters.set("fieldValues?", o.filter);
    Result<std::vector<Discount>> all = DiscountOps::list("getList", [&](const auto& s) {
        return s.getListFilterSync(
            {.count = byText ? 0 : o.count,
             .filters = filters,
             .offset = byText ? 0 : o.offset,
             .sortProperties = {BaseLDAO::sqlSortAsc("evaluationOrder"), BaseLDAO::sqlSortAsc("id")}});
    });
    if (!all.ok() || !byText) return all;
    std::vector<Discount> page;
    int64_t skipped = 0;
    for (Discount& discount : all.value()) {
        if (!criterionValuesContain(discount, o.filter)) continue;
        if (o.count > 0 && skipped < o.offset) {
            ++skipped;
            continue;
        }
        page.push_back(std::move(discount));
        if (o.count > 0 && static_cast<int64_t>(page.size()) == o.count) break;
    }
    return page;
}

Result<int64_t> DiscountLDAO::getMaxEvaluationOrder() {
    // Deleted discounts count: a new one ranks after every one there ever was.
    return DiscountOps::number("getMaxEvaluationOrder", [](const auto& s) -> Result<int64_t> {
        Result<std::vector<Discount>> last =
            s.getListFilterSync({.count = 1, .sortProperties = {BaseLDAO::sqlSortDesc("evaluationOrder")}});
        if (!last.ok()) return failure(last.error());
        return last->empty() ? int64_t{0} : last->front().evaluationOrder;
    });
}

// --- The operation set ---

Result<Discount> DiscountLDAO::create() {
    Result<Discount> made = DiscountOps::createBase();
    if (!made.ok()) return made;
    Result<std::string> id = DiscountOps::drawId();
    if (!id.ok()) return failure(id.error());
    made->discountId = std::move(id).value();
    resize(made.value());
    return made;
}

void DiscountLDAO::resize(Discount& discount) {
    if (std::string error = DicDiscount().resize(discount, {}); !error.empty()) LogService::error("DiscountLDAO.resize: " + error);
}

Result<std::optional<Discount>> DiscountLDAO::get(int64_t id) {
    Result<std::optional<Discount>> found = DiscountOps::getSync(id);
    if (found.ok() && found.value()) resize(*found.value());
    return found;
}
Result<std::optional<Discount>> DiscountLDAO::getByDiscountIdSync(const std::string& discountId) {
    return DiscountOps::read("getByDiscountIdSync", [&](const auto& s) { return s.getByKeySync(discountId); });
}
Result<std::optional<Discount>> DiscountLDAO::getByExternalIdSync(int64_t externalIntId) {
    return DiscountOps::getByExternalIdSync(externalIntId);
}
Result<std::optional<Discount>> DiscountLDAO::getLocalObject(const Discount& imported) {
    return DiscountOps::getLocalObject(imported);
}
std::string DiscountLDAO::justSaveSync(Discount& discount) { return DiscountOps::justSaveSync(discount); }
std::string DiscountLDAO::justSaveAllSync(std::vector<Discount>& discounts) {
    return DiscountOps::justSaveAllSync(discounts);
}
std::string DiscountLDAO::canSave(const Discount& discount) { return DiscountOps::canSave(discount); }
std::string DiscountLDAO::save(Discount& discount, bool callCanSave, bool isToSynchronize) {
    return DiscountOps::save(discount, callCanSave, isToSynchronize);
}
Result<std::optional<Discount>> DiscountLDAO::getSameKeyObject(const Discount& discount) {
    return DiscountOps::getSameKeyObject(discount);
}
std::string DiscountLDAO::delete_(Discount& discount) { return DiscountOps::delete_(discount); }
std::string DiscountLDAO::cloudDelete(const Discount& discount) { return DiscountOps::cloudDelete(discount); }
std::string DiscountLDAO::undelete(Discount& discount) { return DiscountOps::undelete(discount); }
std::string DiscountLDAO::canRecreateOnCloud(const Discount& discount) {
    return DiscountOps::canRecreateOnCloud(discount);
}
Result<int64_t> DiscountLDAO::countAll() { return DiscountOps::countAll(); }
Result<int64_t> DiscountLDAO::countToSynchronize() { return DiscountOps::countToSynchronize(); }
Result<std::vector<Discount>> DiscountLDAO::getToSynchronize() { return DiscountOps::getToSynchronize(); }
Result<int64_t> DiscountLDAO::getLastExternalIntId() { return DiscountOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> DiscountLDAO::getExternalIds() { return DiscountOps::getExternalIds(); }
Result<std::vector<Discount>> DiscountLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset) {
    return DiscountOps::getListFilter(count, filters, offset);
}
Result<int64_t> DiscountLDAO::getCountFilter(const SqlFilterMap& filters) { return DiscountOps::getCountFilter(filters); }
void DiscountLDAO::deleteAllSync() { DiscountOps::deleteAllSync(); }

void DiscountLDAO::clearCache() { discountsWritten(); }

}  // namespace neska
