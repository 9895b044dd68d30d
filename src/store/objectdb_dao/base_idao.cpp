#include "store/objectdb_dao/base_idao.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/tools/numeric_tools.h"
#include "model/dictionary/dic_field.h"
#include "model/dictionary/dic_table.h"
#include "model/dictionary/filter_grammar.h"
#include "model/om_api/base_om.h"
#include "store/dao_sqlite/sqlite_record_map.h"
#include "store/dao_sqlite/sqlite_schema.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/order_flag.h"
#include "store/objectdb_dao/thread_object_db.h"
#include "store/services/sqlite_service.h"
#include "base/tools/record_id.h"

namespace neska {

namespace {

// The collections by name, made once: a store is made anew at each call of the data access.
const CollectionDescriptor* idaoDescriptorOf(const std::string& name) {
    static const std::map<std::string_view, const CollectionDescriptor*, std::less<>> byName = [] {
        std::map<std::string_view, const CollectionDescriptor*, std::less<>> m;
        for (const auto& d : companyCollections()) m.emplace(d->name, d.get());
        return m;
    }();
    if (auto it = byName.find(name); it != byName.end()) return it->second;
    throw std::logic_error("The object database has no collection " + name);
}

// The business key field of a record class ("" for none), found once per class.
const std::string& idaoKeyFieldOf(const RecordSchema& schema) {
    static std::mutex m;
    static std::map<const RecordSchema*, std::string> keys;
    std::lock_guard<std::mutex> guard(m);
    if (auto it = keys.find(&schema); it != keys.end()) return it->second;
    std::string key;
    if (SqliteService::keyIsTableNameId(schema.className)) {
        std::string column = SqliteSchema::keyColumn(schema.className);
        if (schema.find(column)) key = std::move(column);
    }
    // A map's elements stay where they are: the reference outlives the lock.
    return keys.emplace(&schema, std::move(key)).first->second;
}

// Whether an equality with this value can walk an index component of that kind: the kinds whose
// index keys compare as the filter does (no tolerance, no conversion).
bool idaoWalksEqual(StoredKind kind, const DynValue& v) {
    switch (kind) {
        case StoredKind::Text:
        case StoredKind::OptText: return v.isString();
        case StoredKind::Int:
        case StoredKind::OptInt: return v.isInt();
        case StoredKind::Bool: return v.isBool();
        default: return false;
    }
}

// A plain equality of the map that an index may take over: its field and value.
struct IdaoEquality {
    std::string field;
    DynValue value;
    size_t member = 0;  // its place among the map's conditions
};

// How well an index serves a query: its name, how many of its leading components the
// equalities fix, and whether its order is the sort's.
struct IdaoIndexChoice {
    const IndexDescriptor* index = nullptr;
    size_t fixed = 0;
    bool sorts = false;
};

}  // namespace

BaseIDAOCore::BaseIDAOCore(std::shared_ptr<const DicTable> dicTable, const RecordSchema& schema)
    : dicTable_(std::move(dicTable)), schema_(&schema) {
    if (&dicTable_->recordSchema() != &schema)
        throw std::logic_error("The store of " + schema.className + " is given the dictionary of " + dicTable_->name);
    // The collection and key field of the class last made on this thread, kept: the data access
    // makes a store at each call, mostly of the class before. Neither changes for a class.
    struct Last {
        const RecordSchema* schema = nullptr;
        const CollectionDescriptor* descriptor = nullptr;
        const std::string* keyField = nullptr;
    };
    thread_local Last last;
    if (last.schema != &schema) {
        const CollectionDescriptor* descriptor = idaoDescriptorOf(schema.className);
        last = {&schema, descriptor, &idaoKeyFieldOf(schema)};
    }
    descriptor_ = last.descriptor;
    keyField_ = *last.keyField;
}

namespace {

// A list of the table that a read fits (a list sized by its data keeps what it holds, the others
// hold at least the count): its field and the record property that holds it (null: fitted through
// the field's own accessors).
struct IdaoFittedList {
    const DicField* field = nullptr;
    const FieldInfo* info = nullptr;
};

std::vector<IdaoFittedList> idaoFindFittedLists(const DicTable& table, const RecordSchema& schema) {
    std::vector<IdaoFittedList> lists;
    for (const DicField& f : table.fields()) {
        if (f.isComputed() || !f.isList() || f.repeatCountKey == "0" || !f.resize) continue;
        const FieldInfo* info = schema.find(f.name);
        if (!info && schema.hasBaseFields) info = BaseOM::baseSchema().find(f.name);
        lists.push_back({&f, info});
    }
    return lists;
}

// The fitted lists of a dictionary, found once per dictionary on each thread: a store is made
// anew at each call of the data access, with the dictionary it shares with the others. Found again
// when the dictionary's fields changed (computed fields appended once the folder is ready), and
// for another dictionary: an entry is known by the dictionary's owner, which it keeps apart from
// any later one at the same address.
const std::vector<IdaoFittedList>& idaoFittedLists(const std::shared_ptr<const DicTable>& table,
                                                   const RecordSchema& schema) {
    struct Kept {
        std::weak_ptr<const DicTable> table;
        const DicField* first = nullptr;
        size_t size = 0;
        std::vector<IdaoFittedList> lists;
    };
    constexpr size_t kKept = 16;
    thread_local std::vector<Kept> kept;
    thread_local size_t next = 0;
    const DicFieldMap& fields = table->fields();
    const DicField* first = fields.empty() ? nullptr : &fields[0];
    for (Kept& k : kept) {
        if (k.table.owner_before(table) || table.owner_before(k.table)) continue;
        if (k.first != first || k.size != fields.size()) {
            k.lists = idaoFindFittedLists(*table, schema);
            k.first = first;
            k.size = fields.size();
        }
        return k.lists;
    }
    Kept fresh{table, first, fields.size(), idaoFindFittedLists(*table, schema)};
    if (kept.size() < kKept) return kept.emplace_back(std::move(fresh)).lists;
    Kept& reused = kept[next];
    next = (next + 1) % kKept;
    reused = std::move(fresh);
    return reused.lists;
}

}  // namespace

namespace {

// The list grown to n elements with empty ones; false when it holds as many already.
bool idaoGrow(FieldValue& value, int64_t n) {
    return std::visit(
        [n](auto& x) -> bool {
            using V = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<V, std::vector<std::string>> || std::is_same_v<V, std::vector<int64_t>> ||
                          std::is_same_v<V, std::vector<double>> || std::is_same_v<V, std::vector<bool>>) {
                if (static_cast<int64_t>(x.size()) >= n) return false;
                x.resize(static_cast<size_t>(n));
                return true;
            } else {
                return false;
            }
        },
        value);
}

// The list member grown in place to n elements with empty ones (m: the member, of the type of
// its kind); false when it holds as many already or is no list.
bool idaoGrowMember(void* m, FieldKind kind, int64_t n) {
    auto grow = [n](auto& list) {
        if (static_cast<int64_t>(list.size()) >= n) return false;
        list.resize(static_cast<size_t>(n));
        return true;
    };
    switch (kind) {
        case FieldKind::ListText: return grow(*static_cast<std::vector<std::string>*>(m));
        case FieldKind::ListInt: return grow(*static_cast<std::vector<int64_t>*>(m));
        case FieldKind::ListDouble: return grow(*static_cast<std::vector<double>*>(m));
        case FieldKind::ListBool: return grow(*static_cast<std::vector<bool>*>(m));
        default: return false;
    }
}

// The lists fitted with the counts of the read's batch, each asked once in it.
std::string idaoFit(const std::vector<IdaoFittedList>& lists, BaseConvert& record) {
    RecordReadBatch* const batch = RecordReadBatch::current();
    for (const IdaoFittedList& l : lists) {
        const DicField* f = l.field;
        const int64_t n = batch ? batch->count(f->repeatCountKey) : FolderHooks::count(f->repeatCountKey);
        // No list is shorter than a count of 0.
        if (n <= 0) continue;
        if (l.info && l.info->ref) {
            // The member itself grown (as the field's resize pads it with empty elements): the
            // list is not copied.
            idaoGrowMember(const_cast<void*>(l.info->ref(record)), l.info->kind, n);
            continue;
        }
        if (l.info) {
            // The list read once through its property, grown in place (as the field's resize pads
            // it with empty elements) and put back only when it was short.
            FieldValue value = l.info->get(record);
            if (idaoGrow(value, n)) l.info->set(record, std::move(value));
            continue;
        }
        if (f->count(record) >= n) continue;
        if (std::string e = f->resize(record, CountMap{{f->repeatCountKey, n}}); !e.empty())
            return "The stored record cannot be read: " + e;
    }
    return "";
}

// From this many records a batch save names no ids, as on SQLite: a list reloads what it shows.
constexpr size_t kIdaoWholeTableBatch = 200;

// The fields of the table that the SQLite store writes otherwise than they are held: a decimal
// rounded to its dictionary decimals, a list without its trailing empty elements.
struct IdaoStoredField {
    const FieldInfo* field = nullptr;
    int decimals = -1;  // -1: no decimal field
};

std::vector<IdaoStoredField> idaoStoredFields(const DicTable& table, const RecordSchema& schema) {
    std::vector<IdaoStoredField> fields;
    for (const DicField& f : table.fields()) {
        if (f.isComputed() || (f.type != "F" && !f.isList())) continue;
        const FieldInfo* info = schema.find(f.name);
        if (!info) continue;
        const FieldKind k = info->kind;
        const bool list = k == FieldKind::ListText || k == FieldKind::ListInt || k == FieldKind::ListDouble ||
                          k == FieldKind::ListBool;
        const bool decimal = f.type == "F" && (k == FieldKind::Double || k == FieldKind::OptDouble ||
                                               k == FieldKind::ListDouble);
        if (list || decimal) fields.push_back({info, decimal ? f.decimals : -1});
    }
    return fields;
}

// The length of the list without its trailing empty elements ("", 0, 0.0, false).
template <typename V>
size_t idaoTrimmedSize(const std::vector<V>& list) {
    size_t n = list.size();
    while (n > 0) {
        const V& last = list[n - 1];
        if constexpr (std::is_same_v<V, std::string>) {
            if (!last.empty()) break;
        } else if (last != V{}) {
            break;
        }
        --n;
    }
    return n;
}
size_t idaoTrimmedSize(const std::vector<bool>& list) {
    size_t n = list.size();
    while (n > 0 && !list[n - 1]) --n;
    return n;
}

// Whether the field already holds what a SQLite save stores, read where it lies (FieldInfo::ref),
// nothing copied: then IdaoStoredForPut leaves it. False also when that cannot be told so.
bool idaoHoldsStored(const IdaoStoredField& f, const BaseConvert& record) {
    if (!f.field->ref) return false;
    const void* m = f.field->ref(record);
    auto asStored = [&f](double d) { return std::isnan(d) || NumericTools::toDouble(d, f.decimals) == d; };
    switch (f.field->kind) {
        case FieldKind::Double: return asStored(*static_cast<const double*>(m));
        case FieldKind::OptDouble: {
            const auto& v = *static_cast<const std::optional<double>*>(m);
            return !v || asStored(*v);
        }
        case FieldKind::ListText: {
            const auto& v = *static_cast<const std::vector<std::string>*>(m);
            return idaoTrimmedSize(v) == v.size();
        }
        case FieldKind::ListInt: {
            const auto& v = *static_cast<const std::vector<int64_t>*>(m);
            return idaoTrimmedSize(v) == v.size();
        }
        case FieldKind::ListBool: {
            const auto& v = *static_cast<const std::vector<bool>*>(m);
            return idaoTrimmedSize(v) == v.size();
        }
        case FieldKind::ListDouble: {
            const auto& v = *static_cast<const std::vector<double>*>(m);
            if (idaoTrimmedSize(v) != v.size()) return false;
            if (f.decimals < 0) return true;
            for (const double e : v)
                if (!asStored(e)) return false;
            return true;
        }
        default: return false;
    }
}

// The record's fields brought for the time of its put to what a SQLite save stores (a single
// decimal by NumericTools::toDouble, as SQLite binds it; a list element as its text reads back;
// trailing empty list elements left out, tested before rounding as SQLite tests them), then given
// back their values: a SQLite save leaves the caller's record as it was too.
class IdaoStoredForPut {
public:
    IdaoStoredForPut(const std::vector<IdaoStoredField>& fields, BaseConvert& record) : record_(record) {
        for (const IdaoStoredField& f : fields) {
            if (idaoHoldsStored(f, record)) continue;
            FieldValue value = f.field->get(record);
            if (const double* d = std::get_if<double>(&value)) {
                const double rounded = NumericTools::toDouble(*d, f.decimals);
                if (rounded == *d || std::isnan(*d)) continue;
                f.field->set(record, FieldValue(rounded));
                kept_.emplace_back(f.field, std::move(value));
                continue;
            }
            std::optional<FieldValue> stored = std::visit(
                [&](const auto& v) -> std::optional<FieldValue> {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, std::vector<std::string>> || std::is_same_v<V, std::vector<int64_t>> ||
                                  std::is_same_v<V, std::vector<bool>>) {
                        const size_t n = idaoTrimmedSize(v);
                        if (n == v.size()) return std::nullopt;
                        return FieldValue(V(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n)));
                    } else if constexpr (std::is_same_v<V, std::vector<double>>) {
                        V out(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(idaoTrimmedSize(v)));
                        bool changed = out.size() != v.size();
                        if (f.decimals >= 0) {
                            for (double& e : out) {
                                const double r = NumericTools::toDouble(e, f.decimals);
                                if (r == e || std::isnan(e)) continue;
                                e = r;
                                changed = true;
                            }
                        }
                        if (!changed) return std::nullopt;
                        return FieldValue(std::move(out));
                    } else {
                        return std::nullopt;
                    }
                },
                value);
            if (!stored) continue;
            f.field->set(record, std::move(*stored));
            kept_.emplace_back(f.field, std::move(value));
        }
    }
    ~IdaoStoredForPut() {
        for (auto& [field, value] : kept_) field->set(record_, std::move(value));
    }
    IdaoStoredForPut(const IdaoStoredForPut&) = delete;
    IdaoStoredForPut& operator=(const IdaoStoredForPut&) = delete;

private:
    BaseConvert& record_;
    std::vector<std::pair<const FieldInfo*, FieldValue>> kept_;
};

}  // namespace

std::string BaseIDAOCore::fitLists(BaseConvert& record) const {
    RecordReadBatch batch;
    return idaoFit(idaoFittedLists(dicTable_, *schema_), record);
}

BaseIDAOCore::~BaseIDAOCore() = default;

const std::string& BaseIDAOCore::collection() const { return schema_->className; }

ObjectDb& BaseIDAOCore::db() { return ThreadObjectDb::get(); }

std::string BaseIDAOCore::failed(const char* operation, const std::string& text) const {
    LogService::debugPrint("**** ERROR in " + collection() + "IDAO." + operation + ": " + text, 5);
    return text;
}

DynValue BaseIDAOCore::keyValue(const std::string& key) const {
    const FieldInfo* field = schema_->find(keyField_);
    if (field && field->kind == FieldKind::Int) {
        int64_t n = 0;
        const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
        // A text that is no number matches no record.
        if (ec == std::errc() && end == key.data() + key.size()) return DynValue(n);
    }
    return DynValue(key);
}

// --- The query of a list search ---

Result<ObjectDbQuery> BaseIDAOCore::listQuery(const SqlListQuery& query, const std::vector<ObjectDbFilter>& extra) const {
    // The map read once: its conditions, each on a field the records have (as fromFilters
    // refuses others, with the SQLite store's text).
    auto known = [this](const std::string& name) {
        return schema_->find(name) || (schema_->hasBaseFields && BaseOM::baseSchema().find(name));
    };
    for (const std::string& f : query.listSearchProperties)
        if (!known(f)) return failure(FilterGrammar::unknownField(f, collection()));
    const std::vector<FilterCondition> conditions = FilterGrammar::conditions(query.filters);
    for (const FilterCondition& c : conditions)
        if (!known(c.field)) return failure(FilterGrammar::unknownField(c.field, collection()));
    // Ties come by local id in the direction of the last key anyway: a last key on the id in the
    // direction of the key before it adds nothing (nor one ascending alone).
    std::vector<SqlSortProperty> sortKeys = query.sortProperties;
    while (!sortKeys.empty() && sortKeys.back().property == "id" &&
           sortKeys.back().sort == (sortKeys.size() > 1 ? sortKeys[sortKeys.size() - 2].sort : SqlSort::asc))
        sortKeys.pop_back();
    // The direction of the ties, and so of an index walk that gives the sort's order.
    const bool downwards = !sortKeys.empty() && sortKeys.back().sort == SqlSort::desc;
    for (const SqlSortProperty& s : sortKeys)
        if (s.property != "id" && descriptor_->number(s.property) < 0)
            return failure(FilterGrammar::unknownField(s.property, collection()));

    // The map's plain equalities on stored single values.
    std::vector<IdaoEquality> equalities;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const FilterCondition& c = conditions[i];
        if (c.op != FilterOp::equal || c.anyOf) continue;
        const int n = descriptor_->number(c.field);
        if (n < 0 || !idaoWalksEqual(descriptor_->properties[static_cast<size_t>(n)].kind, c.value())) continue;
        equalities.push_back({c.field, c.value(), i});
    }
    auto equalityOf = [&](const std::string& field) -> const IdaoEquality* {
        for (const IdaoEquality& e : equalities)
            if (e.field == field) return &e;
        return nullptr;
    };
    // The sort without the keys on fields that every match holds the same value of, nor a last
    // key on the id (in the ties' direction, which a walk gives after its components).
    std::vector<SqlSortProperty> sort;
    for (const SqlSortProperty& s : sortKeys)
        if (!equalityOf(s.property)) sort.push_back(s);
    if (!sort.empty() && sort.back().property == "id") sort.pop_back();

    IdaoIndexChoice best;
    for (const IndexDescriptor& index : descriptor_->indexes) {
        IdaoIndexChoice c{&index, 0, false};
        while (c.fixed < index.components.size() &&
               equalityOf(descriptor_->properties[index.components[c.fixed].property].name))
            ++c.fixed;
        // The walk's order, after the fixed components: the next ones, then the local id, all
        // upwards or all downwards. A sort by the local id alone is the walk's order only where
        // every component is fixed.
        if (!query.sortProperties.empty()) {
            const size_t rest = index.components.size() - c.fixed;
            bool same = sort.empty() ? rest == 0 : sort.size() <= rest;
            for (size_t k = 0; same && k < sort.size(); ++k) {
                const IndexComponent& comp = index.components[c.fixed + k];
                same = !comp.hashed && (sort[k].sort == SqlSort::desc) == downwards &&
                       descriptor_->properties[comp.property].name == sort[k].property;
            }
            // Further components would order the ties that the sort leaves to the local id.
            c.sorts = same && (sort.empty() || sort.size() == rest);
        }
        if (c.fixed == 0 && !c.sorts) continue;
        if (!best.index || std::pair(c.sorts, c.fixed) > std::pair(best.sorts, best.fixed)) best = c;
    }

    ObjectDbQuery q;
    std::set<size_t> taken;
    if (best.index) {
        IndexRange range = IndexRange::equalTo(best.index->name);
        range.descending = best.sorts && downwards;
        for (size_t k = 0; k < best.fixed; ++k) {
            const IdaoEquality* e = equalityOf(descriptor_->properties[best.index->components[k].property].name);
            range.equal.push_back(e->value);
            // An index that ignores case only narrows a case-sensitive equality: it stays a filter.
            if (!best.index->components[k].foldCase) taken.insert(e->member);
        }
        // A walk in the sort's order starts and ends at the bounds the map puts on its next
        // component (a date or a number, compared as its key is): the entries outside them are
        // not walked. The conditions stay filters; a bound leaves out the records without a value.
        if (best.sorts && best.fixed < best.index->components.size() && !best.index->components[best.fixed].hashed) {
            const PropertyDescriptor& next = descriptor_->properties[best.index->components[best.fixed].property];
            for (const FilterCondition& c : conditions) {
                if (c.field != next.name || c.anyOf || c.values.size() != 1) continue;
                const DynValue& v = c.value();
                const bool comparable = next.kind == StoredKind::DateTime ? v.isDateTime()
                                        : next.kind == StoredKind::Int || next.kind == StoredKind::OptInt
                                            ? v.isInt()
                                            : false;
                if (!comparable) continue;
                const bool lower = c.op == FilterOp::greater || c.op == FilterOp::greaterOrEqual;
                const bool upper = c.op == FilterOp::less || c.op == FilterOp::lessOrEqual;
                if (lower && !range.from) range.lower(v, c.op == FilterOp::greaterOrEqual).withValue();
                if (upper && !range.to) range.upper(v, c.op == FilterOp::lessOrEqual).withValue();
            }
        }
        q.range = std::move(range);
    }
    std::vector<ObjectDbFilter> rest;
    for (size_t i = 0; i < conditions.size(); ++i)
        if (!taken.count(i)) rest.push_back(ObjectDbFilter::fromCondition(conditions[i]));
    std::vector<ObjectDbFilter> anyOf;
    for (const FilterCondition& c : FilterGrammar::searchConditions(query.search, query.listSearchProperties))
        anyOf.push_back(ObjectDbFilter::fromCondition(c));
    if (!anyOf.empty()) rest.push_back(ObjectDbFilter::orGroup(std::move(anyOf)));
    for (const ObjectDbFilter& f : extra) rest.push_back(f);
    q.filter = ObjectDbFilter::andGroup(std::move(rest));
    if (!best.sorts) {
        for (const SqlSortProperty& s : sortKeys) q.sort.push_back({s.property, s.sort == SqlSort::desc});
        // Sorted by the local id alone: a walk of another order is sorted again.
        if (q.sort.empty() && !query.sortProperties.empty() && best.index) q.sort.push_back({"id", false});
    }
    // An offset counts only with a count.
    if (query.count > 0) {
        q.limit = query.count;
        q.offset = std::max<int64_t>(0, query.offset);
    }
    return q;
}

Result<std::vector<std::unique_ptr<BaseConvert>>> BaseIDAOCore::findRecords(const char* operation,
                                                                            const ObjectDbQuery& query, bool fit) const {
    return attempt<std::vector<std::unique_ptr<BaseConvert>>>(operation, [&] {
        ObjectDb& database = db();
        std::vector<std::unique_ptr<BaseConvert>> records;
        const bool plain = query.sort.empty() && query.filter.kind == ObjectDbFilter::Kind::andGroup &&
                           query.filter.children.empty();
        if (plain && query.offset > 0) {
            // The skipped records need not be read: their ids come from the walk alone.
            for (const int64_t id : database.ids(collection(), query)) {
                std::unique_ptr<BaseConvert> r = descriptor_->make();
                if (database.get(collection(), id, *r)) records.push_back(std::move(r));
            }
        } else {
            records = database.find(collection(), query);
        }
        // The list counts are asked once for all the records, as a SQLite read asks them.
        RecordReadBatch batch;
        for (auto& r : records) finishRead(*r, fit);
        return records;
    });
}

void BaseIDAOCore::finishRead(BaseConvert& record, bool fit) const {
    if (fit) {
        if (std::string e = idaoFit(idaoFittedLists(dicTable_, *schema_), record); !e.empty())
            throw ObjectDbError(e);
    }
    // The working state a record builds from its stored fields, as after a SQLite read.
    if (schema_->afterRead)
        if (BaseOM* om = record.asStored()) schema_->afterRead(*om);
}

Result<bool> BaseIDAOCore::findFirstInto(const char* operation, const ObjectDbQuery& query, BaseConvert& into,
                                         void (*moveInto)(BaseConvert&, BaseConvert&), bool fit) const {
    return attempt<bool>(operation, [&] {
        if (!query.sort.empty() || query.limit != 1)
            throw std::logic_error("findFirstInto takes an unsorted query of one record");
        bool found = false;
        db().findInto(
            collection(), query,
            [&]() -> BaseConvert& {
                found = true;
                return into;
            },
            [&](std::unique_ptr<BaseConvert> r) {
                moveInto(into, *r);
                found = true;
            });
        if (!found) return false;
        RecordReadBatch batch;
        finishRead(into, fit);
        return true;
    });
}

// --- Writing ---

std::string BaseIDAOCore::saveRecord(BaseConvert& record, bool updateObjectId) const {
    try {
        const int64_t id = descriptor_->idOf(record);
        if (std::string fault = StoreFaults::putFault(collection(), record, isNewRecordId(id)); !fault.empty())
            throw ObjectDbError(fault);
        {
            const IdaoStoredForPut asStored(idaoStoredFields(*dicTable_, *schema_), record);
            if (OrderFlag::watches(collection())) OrderFlag::put(db(), collection(), record);
            else db().put(record);
        }
        if (!updateObjectId) descriptor_->setId(record, id);
        return "";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        LogService::error("Error saving object in " + collection() + "\n" + text);
        return text;
    }
}

std::string BaseIDAOCore::saveRecords(size_t count, const std::function<BaseConvert&(size_t)>& at) const {
    try {
        ObjectDb& database = db();
        const std::vector<IdaoStoredField> stored = idaoStoredFields(*dicTable_, *schema_);
        const std::string e = database.write([&]() -> std::string {
            for (size_t i = 0; i < count; ++i) {
                BaseConvert& record = at(i);
                // New ids stay unwritten into the records, as the SQLite batch leaves them (and a
                // batch run again after the map grew inserts them anew).
                const int64_t id = descriptor_->idOf(record);
                if (std::string fault = StoreFaults::putFault(collection(), record, isNewRecordId(id)); !fault.empty())
                    throw ObjectDbError(fault);
                {
                    const IdaoStoredForPut asStored(stored, record);
                    if (OrderFlag::watches(collection())) OrderFlag::put(database, collection(), record);
                    else database.put(record);
                }
                descriptor_->setId(record, id);
            }
            if (count >= kIdaoWholeTableBatch) database.noteWholeCollection(collection());
            return "";
        });
        if (!e.empty()) LogService::error("Error saving object in " + collection() + "\n" + e);
        return e;
    } catch (const std::exception& e) {
        LogService::error("Error saving object in " + collection() + "\n" + e.what());
        return e.what();
    }
}

void BaseIDAOCore::deleteSync(int64_t id) const {
    try {
        if (OrderFlag::watches(collection())) OrderFlag::remove(db(), collection(), id);
        else db().remove(collection(), id);
    } catch (const std::exception& e) {
        LogService::error("deleteSync in " + collection() + ": " + e.what());
    }
}

void BaseIDAOCore::deleteAllSync() const {
    try {
        if (OrderFlag::watches(collection())) OrderFlag::clear(db(), collection());
        else db().clear(collection());
    } catch (const std::exception& e) {
        LogService::error("deleteAllSync in " + collection() + ": " + e.what());
    }
}

// --- Questions and numbers ---

Result<bool> BaseIDAOCore::idExists(const std::string& key) const {
    if (keyField_.empty()) return failure("idExists is not overridden for " + collection());
    Result<ObjectDbQuery> q = listQuery({.count = 1, .filters = {{keyField_, keyValue(key)}}});
    if (!q.ok()) return failure(q.error());
    return attempt<bool>("idExists", [&] { return !db().ids(collection(), q.value()).empty(); });
}

Result<bool> BaseIDAOCore::sysUIdExists(const std::string& sysUId) const {
    Result<ObjectDbQuery> q = listQuery({.count = 1, .filters = {{"sysUId", sysUId}}});
    if (!q.ok()) return failure(q.error());
    return attempt<bool>("sysUIdExists", [&] { return !db().ids(collection(), q.value()).empty(); });
}

Result<int64_t> BaseIDAOCore::get_idFromKeySync(const std::string& key) const {
    if (keyField_.empty()) return failure("get_idFromKeySync is not overridden for " + collection());
    Result<ObjectDbQuery> q = listQuery({.count = 1, .filters = {{keyField_, keyValue(key)}}});
    if (!q.ok()) return failure(q.error());
    return attempt<int64_t>("get_idFromKeySync", [&] {
        const std::vector<int64_t> ids = db().ids(collection(), q.value());
        return ids.empty() ? int64_t{0} : ids.front();
    });
}

Result<std::string> BaseIDAOCore::getKeyFrom_idSync(int64_t id) const {
    if (keyField_.empty()) return failure("getKeyFrom_idSync is not overridden for " + collection());
    return attempt<std::string>("getKeyFrom_idSync", [&] {
        std::unique_ptr<BaseConvert> record = descriptor_->make();
        if (!db().get(collection(), id, *record)) return std::string();
        const FieldValue v = schema_->find(keyField_)->get(*record);
        const std::string* text = std::get_if<std::string>(&v);
        return text ? *text : std::string();
    });
}

Result<int64_t> BaseIDAOCore::countAllSync() const {
    return attempt<int64_t>("countAllSync", [&] { return db().count(collection()); });
}

Result<int64_t> BaseIDAOCore::countIsToSynchronizeSync() const {
    return getCountFilterSync({{"isToSynchronize", true}, {"deleted", false}});
}

Result<int64_t> BaseIDAOCore::countDeletedToSynchronizeSync() const {
    return getCountFilterSync({{"isToSynchronize", true}, {"deleted", true}, {"externalIntId>", 0}});
}

Result<int64_t> BaseIDAOCore::getLastExternalIntIdSync() const {
    return attempt<int64_t>("getLastExternalIntIdSync", [&] {
        ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("externalIntId").lower(DynValue(0), false).downwards());
        q.limit = 1;
        const std::vector<FieldValue> top = db().values(collection(), q, "externalIntId");
        if (top.empty()) return int64_t{0};
        const int64_t* v = std::get_if<int64_t>(&top.front());
        return v ? *v : int64_t{0};
    });
}

Result<std::vector<int64_t>> BaseIDAOCore::getExternalIds() const {
    return attempt<std::vector<int64_t>>("getExternalIds", [&] {
        ObjectDbQuery q = ObjectDbQuery::walk(IndexRange::equalTo("externalIntId").lower(DynValue(0), false));
        q.filter = ObjectDbFilter::where({"deleted", ObjectDbOp::equal, DynValue(false), true});
        std::vector<int64_t> out;
        for (const FieldValue& v : db().values(collection(), q, "externalIntId"))
            if (const int64_t* n = std::get_if<int64_t>(&v)) out.push_back(*n);
        return out;
    });
}

Result<int64_t> BaseIDAOCore::getLastIdSync() const {
    return attempt<int64_t>("getLastIdSync", [&] {
        const std::vector<int64_t> ids = db().ids(collection(), {});
        return ids.empty() || ids.back() <= 0 ? int64_t{0} : ids.back();
    });
}

Result<int64_t> BaseIDAOCore::getCountFilterSync(const SqlFilterMap& filters, int64_t) const {
    Result<ObjectDbQuery> q = listQuery({.filters = filters});
    if (!q.ok()) {
        failed("getCountFilterSync", q.error());
        return failure(q.error());
    }
    // The live records ({"deleted": false}) of a collection that indexes its deletion marks: all
    // records (the collection's own count, no walk) less the deleted ones, few entries of that
    // index, as SQLite counts them.
    const std::vector<FilterCondition> conditions = FilterGrammar::conditions(filters);
    const IndexDescriptor* marks = descriptor_->findIndex("deleted");
    if (marks && marks->components.size() == 1 && conditions.size() == 1 && conditions[0].field == "deleted" &&
        conditions[0].op == FilterOp::equal && !conditions[0].anyOf && conditions[0].values.size() == 1 &&
        conditions[0].value().isBool() && !conditions[0].value().asBool() &&
        descriptor_->properties[marks->components[0].property].kind == StoredKind::Bool)
        return attempt<int64_t>("getCountFilterSync", [&] {
            ObjectDb& database = db();
            return database.count(collection()) -
                   database.count(collection(), ObjectDbQuery::walk(IndexRange::equalTo("deleted", {DynValue(true)})));
        });
    return attempt<int64_t>("getCountFilterSync", [&] { return db().count(collection(), q.value()); });
}

}  // namespace neska
