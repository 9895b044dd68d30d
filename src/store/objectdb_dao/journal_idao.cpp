/*
 * Lists journals of given types, tells whether a sale journal has a given VAT flag, and reads the
 * few facts of one journal that pricing needs. The first two are filtered queries of the base
 * class over live, visible journals. The last walks the index itself and reads single properties,
 * and it does not look at isHidden.
 */
#include "store/objectdb_dao/journal_idao.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "model/dictionary/tables/dic_journal.h"
#include "model/om_api/record_schema.h"
#include "store/objectdb_dao/collection_descriptor.h"
#include "store/objectdb_dao/object_db.h"

namespace neska {

template class BaseIDAO<Journal>;

JournalIDAO::JournalIDAO() : BaseIDAO(std::make_shared<DicJournal>()) {}

Result<std::vector<Journal>> JournalIDAO::getJournalsOfTypesSync(const std::vector<std::string>& types) const {
    // An empty list selects nothing: no query for it.
    if (types.empty()) return std::vector<Journal>{};
    return getListFilterSync({.filters = {{"type", types},
                                          {"deleted", false},
                                          {"isHidden", false}},
                              .sortProperties = {SqlSortProperty::asc("displayOrder")}});
}

Result<bool> JournalIDAO::isSaleJournalVatIncludedEqualSync(bool isVatIncluded) const {
    // A journal may have any of the four types, and one match is enough: the count is only
    // compared with 0.
    Result<int64_t> count = getCountFilterSync({{"deleted", false},
                                                {"isHidden", false},
                                                {"type", {DynValue("CO"), DynValue("CD"), DynValue("CI"), DynValue("CC")}},
                                                {"isVatIncluded", isVatIncluded}});
    if (!count.ok()) return failure(count.error());
    return count.value() > 0;
}

Result<std::optional<Journal>> JournalIDAO::getPricingFactsSync(const std::string& journalId) const {
    // Three properties read by their numbers, not the whole record: the first journal of the
    // code (by local id) through the index journalId that is not deleted.
    static const auto number = [](const char* property) -> int64_t {
        for (const auto& c : companyCollections())
            if (c->name == "Journal") return c->number(property);
        return -1;
    };
    // Looked up once, at the first call, and kept for the later ones.
    static const int64_t deletedAt = number("deleted"), typeAt = number("type"), vatAt = number("isVatIncluded");
    return attempt<std::optional<Journal>>("getPricingFactsSync", [&]() -> std::optional<Journal> {
        ObjectDb& database = db();
        const ObjectDbQuery byCode = ObjectDbQuery::walk(IndexRange::equalTo("journalId", {DynValue(journalId)}));
        // Several journals may carry the code: if local ids 4 and 9 do and 4 is deleted, the loop
        // passes on to 9.
        for (const int64_t id : database.ids(collection(), byCode)) {
            const FieldValue deleted = database.property(collection(), id, deletedAt);
            // A flag that holds no bool counts as not deleted.
            if (const bool* d = std::get_if<bool>(&deleted); d && *d) continue;
            Journal journal;
            // The other fields, local id included, keep the values of a new Journal, so the result
            // is no copy of the stored record. A type that is not text or a flag that is not a
            // bool also leaves its field as it was.
            journal.journalId = journalId;
            const FieldValue type = database.property(collection(), id, typeAt);
            if (const std::string* t = std::get_if<std::string>(&type)) journal.type = *t;
            const FieldValue vat = database.property(collection(), id, vatAt);
            if (const bool* v = std::get_if<bool>(&vat)) journal.isVatIncluded = *v;
            return journal;
        }
        return std::nullopt;
    });
}

}  // namespace neska
