/*
 * Answers what a journal's type means, such as its stock direction, label, colour and possible
 * follow-up documents, and reads and writes the journals themselves. The type questions work on
 * the letters of the type and need no store, except the search for transformation targets, which
 * reads the journals of the target types and keeps those that suit. Store calls pass to
 * JournalOps, which fits the shared table code to journals. An imported journal is paired with a
 * local one by server id first, then by code.
 */
#include "store/dao_client/journal_ldao.h"

#include <algorithm>

#include "model/dictionary/tables/dic_journal.h"
#include "model/om_api/list_kinds.h"
#include "store/dao/journal_dao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/table_ldao.h"
#include "store/dao_sqlite/journal_sdao.h"
#include "store/objectdb_dao/journal_idao.h"

namespace neska {

namespace {

// The struct passes itself to TableLDAO, so the template can reach these static members at compile
// time without virtual calls. Their names are part of that contract.
struct JournalOps : TableLDAO<JournalOps, Journal, JournalSDAO, JournalIDAO> {
    static constexpr const char* kClassName = "JournalLDAO";
    static constexpr const char* kCollection = "journals";

    static std::string canSave(const Journal& journal) {
        if (std::string m = RightService::canSaveObj(journal); !m.empty()) return m;
        if (journal.journalId.empty()) return DicJournal().required("journalId");
        return "";
    }
    // Documents keep the code of their journal: it must outlive them.
    static std::string tableRefusals(const Journal& journal) {
        // A lookup that fails is returned as a refusal: without the list nobody can tell whether a
        // document still needs the journal.
        Result<std::string> docs = DocListLDAO::getDocUsingJournal(journal);
        if (!docs.ok()) return docs.error();
        if (docs->empty()) return "";
        return TS::lArgs("1173^The journal '{0}' is used in the following documents:\n{1}",
                         {journal.journalId, docs.value()});
    }
    static std::string sameKeyMessage(const Journal& journal) {
        return TS::lArgs("1175^Another journal with the same key '{0}' already exists", {journal.journalId});
    }
    static std::optional<std::vector<Journal>> serverGetList(const std::string& where) {
        return JournalDAO::getList(SessionService::apiParam(), where);
    }
    static std::string sameKeyLines(const std::string& text, const Journal& local, const Journal& server) {
        return AttachmentLDAO::_add(text, local.journalId, server.journalId, "journalId/jnl");
    }
    static std::string serverName(const Journal& server) { return server.name; }
    static std::string sameKeyOnServerMessage(const std::string& inner) {
        return TS::lArgs("1174^Another journal with the same key already exists on the server.\n{0}", {inner});
    }
    static void serverDeleteOne(const Journal& journal) { JournalDAO::deleteOne(journal); }
};

const Maps::CodeLabels& noJournalAvailable() {
    // Built on the first call and kept, so the text stays as translated at that moment. The empty
    // code cannot be taken for a journal that passed canSave, which demands a code.
    static const Maps::CodeLabels none{{"", TS::l("1176^<No journal available>")}};
    return none;
}

}  // namespace

// --- Types ---

int JournalLDAO::getStockCoefficientFromType(std::string_view type) {
    // The letters cannot be judged one by one: CI is out but SI is in, and CC is in but SC is out.
    // The type must match in full and in capitals, so cd gives 0, as do CO and an empty type.
    for (std::string_view out : {"CD", "CI", "SC", "KT"})
        if (type == out) return -1;
    for (std::string_view in : {"CC", "SD", "SI", "FD", "KM", "KI"})
        if (type == in) return 1;
    return 0;
}

std::string JournalLDAO::getThirdPartyLabel(const Journal* journal) {
    // Without a journal the type is an empty view, which firstIs refuses for each letter, so the
    // last label is the answer.
    const std::string_view type = journal ? std::string_view(journal->type) : std::string_view();
    if (isTypeCustomer(type)) return TS::l("1191^Customer");
    if (isTypeSupplier(type)) return TS::l("238^Supplier");
    if (isTypeFactory(type)) return TS::l("1192^Factory");
    if (isTypeStock(type)) return TS::l("353^Warehouse");
    return TS::l("1190^Third party");
}

std::string JournalLDAO::initials(const Journal* journal) {
    if (!journal) return "???";
    const std::string& type = journal->type;
    // Stock types stay out of this branch, or the table would call the inventory KI an invoice and
    // the adjustment KM a repair.
    if (isTypeCustomer(type) || isTypeSupplier(type) || isTypeFactory(type)) {
        // The first kind that matches wins.
        const struct {
            // In the texts below, \xC2\xA8 is one character in UTF-8. A hex escape runs on through
            // the hex digits that follow, so before a word starting with c or d, such as delivery,
            // the literal is closed and reopened.
            bool (*is)(std::string_view);
            const char* text;
        } kinds[] = {
            {&isTypePriceRequest, "1177^REQ\xC2\xA8price request"},
            {&isTypeQuotation, "1178^OFF\xC2\xA8price offer"},
            {&isTypePreOrder, "1179^PRE\xC2\xA8pre-order"},
            {&isTypeOrder, "220^ORD\xC2\xA8order"},
            {&isTypeDelivery, "1180^DLV\xC2\xA8" "delivery"},
            {&isTypeInvoice, "1181^INV\xC2\xA8invoice"},
            {&isTypeCreditNote, "1182^CRN\xC2\xA8" "credit note"},
            {&isTypeConsignment, "1183^CSG\xC2\xA8" "consignment"},
            {&isTypeReturnConsignment, "1184^RCS\xC2\xA8return consignment"},
            {&isTypeRepair, "1185^REP\xC2\xA8repair"},
            {&isTypeReturnRepair, "1186^RPR\xC2\xA8return repair"},
        };
        for (const auto& kind : kinds)
            if (kind.is(type)) return TS::l(kind.text);
    } else if (isTypeStockAdjustment(type)) {
        return TS::l("1187^ADJ\xC2\xA8stock adjustment");
    } else if (isTypeStockTransfer(type)) {
        return TS::l("1188^TRF\xC2\xA8stock transfer");
    } else if (isTypeStockInventory(type)) {
        return TS::l("1189^IVY\xC2\xA8stock inventory");
    }
    return StringTools::toUpper(type);
}

std::string JournalLDAO::backColors(const Journal* journal) {
    const std::string_view type = journal ? std::string_view(journal->type) : std::string_view();
    if (isTypeCustomer(type)) return "#4CAF50";  // green 500
    if (isTypeSupplier(type)) return "#F44336";  // red 500
    if (isTypeFactory(type)) return "#E040FB";   // purple accent 200
    if (isTypeStock(type)) return "#03A9F4";     // light blue 500
    return "#FFFFFF";
}

bool JournalLDAO::isPOSsale(const Journal& journal) { return isTypeCustomer(journal.type) && journal.isVatIncluded; }

std::string JournalLDAO::getTableName(const Journal* journal) {
    const std::string_view type = journal ? std::string_view(journal->type) : std::string_view();
    ThirdPartyType kind = ThirdPartyType::all;
    // The journal needs no null test here: a missing one has an empty type, which is no customer
    // type. Of the stock types only KT picks the warehouse list; KM, KI and the factory types keep
    // the value all.
    if (isTypeCustomer(type)) kind = journal->isVatIncluded ? ThirdPartyType::customerPos : ThirdPartyType::customer;
    else if (isTypeSupplier(type)) kind = ThirdPartyType::supplier;
    else if (isTypeStockTransfer(type)) kind = ThirdPartyType::warehouse;
    return std::string(formNameOf(kind));
}

// Targets run forward along the chain, from a request to an invoice and at last to a credit note:
// CO leads to CD and CI, never back to CP. CC and SC have no entry and so end the chain.
const std::map<std::string, std::vector<std::string>, std::less<>>& JournalLDAO::map() {
    static const std::map<std::string, std::vector<std::string>, std::less<>> targets{
        {"CA", {"CP", "CO", "CD", "CI"}}, {"CP", {"CO", "CD", "CI"}}, {"CO", {"CD", "CI"}}, {"CD", {"CI"}},
        {"CI", {"CC"}},                   {"SA", {"SP", "SO", "SD", "SI"}}, {"SP", {"SO", "SD", "SI"}},
        {"SO", {"SD", "SI"}},             {"SD", {"SI"}},                   {"SI", {"SC"}},
    };
    return targets;
}

Result<Maps::CodeLabels> JournalLDAO::getTransformToJournals(const Journal* journal) {
    if (!journal) return noJournalAvailable();
    const auto targets = map().find(journal->type);
    if (targets == map().end()) return noJournalAvailable();
    Result<std::vector<Journal>> found = getJournalsOfTypesSync(targets->second);
    if (!found.ok()) return failure(found.error());
    std::vector<Journal> kept;
    for (Journal& target : found.value()) {
        // Otherwise a document whose prices include VAT would land in a journal that takes them as
        // without it, or the reverse.
        if (target.isVatIncluded != journal->isVatIncluded) continue;
        // canAdd hands back a message, so empty means allowed. The right is named by the code
        // after J., as in J.V1 for journal V1.
        if (!RightService::canAdd("J." + target.journalId).empty()) continue;
        kept.push_back(std::move(target));
    }
    if (kept.empty()) return noJournalAvailable();
    return getMap(kept);
}

// --- Store ---

Result<std::optional<Journal>> JournalLDAO::get(int64_t id) {
    Result<std::optional<Journal>> found = JournalOps::getSync(id);
    if (found.ok() && found.value()) resize(*found.value());
    return found;
}

Result<std::optional<Journal>> JournalLDAO::getByJournalIdSync(const std::string& journalId) {
    if (journalId.empty()) return std::optional<Journal>{};
    return JournalOps::read("getByJournalIdSync", [&](const auto& s) { return s.getByKeySync(journalId); });
}

// The journal handed back is only partly filled and does not pass through resize, so it serves for
// reading those facts, not for saving.
Result<std::optional<Journal>> JournalLDAO::getPricingFactsSync(const std::string& journalId) {
    if (journalId.empty()) return std::optional<Journal>{};
    return JournalOps::read("getPricingFactsSync", [&](const auto& s) { return s.getPricingFactsSync(journalId); });
}

Result<std::optional<Journal>> JournalLDAO::getByExternalIdSync(int64_t externalIntId) {
    return JournalOps::getByExternalIdSync(externalIntId);
}

Result<int64_t> JournalLDAO::get_idFromJournalId(const std::string& journalId) {
    return JournalOps::number("get_idFromJournalId",
                              [&](const auto& s) { return s.get_idFromKeySync(journalId); });
}

Result<std::string> JournalLDAO::getJournalIdFrom_idSync(int64_t id) {
    return JournalOps::guarded<std::string>("getJournalIdFrom_idSync",
                                            [&](const auto& s) { return s.getKeyFrom_idSync(id); });
}

Result<std::optional<Journal>> JournalLDAO::getSameKeyObject(const Journal& journal) {
    return JournalOps::getSameKeyObject(journal);
}

Result<std::optional<Journal>> JournalLDAO::getLocalObject(const Journal& imported) {
    std::optional<Journal> candidate;
    // An id below 1 is not searched for, so that journals without a server id cannot match each
    // other.
    if (imported.externalIntId >= 1) {
        Result<std::optional<Journal>> byServerId = getByExternalIdSync(imported.externalIntId);
        // A failed read must not pass for no match, or the import could be stored as a second
        // copy.
        if (!byServerId.ok()) return byServerId;
        candidate = std::move(byServerId).value();
    }
    // A deleted import stops here, with or without a match. Going on to the code could hit a live
    // journal that has since taken the same code.
    if (imported.deleted) return candidate;
    if (candidate && candidate->sysUId != imported.sysUId) {
        // The import overwrites nothing it cannot be sure is the same journal.
        LogService::error("JournalIDAO.getLocalObject: externalIntId " + std::to_string(imported.externalIntId) +
                          " already exists with a different sysUId:\nlocal: " + candidate->toString(true) +
                          "\nimported: " + imported.toString(true));
        // Dropping the candidate sends the search on to the code. If the local journal with server
        // id 12 has sysUId a and the import with 12 has b, the answer is the live journal with the
        // import's code, or none.
        candidate.reset();
    }
    if (!candidate) return getByJournalIdSync(imported.journalId);
    return candidate;
}

Result<Journal> JournalLDAO::create() {
    Result<Journal> made = JournalOps::createBase();
    if (made.ok()) resize(made.value());
    return made;
}

// A failure is logged and not reported, so the caller goes on with the journal as it was left.
void JournalLDAO::resize(Journal& journal) {
    if (std::string error = DicJournal().resize(journal,
        {}); !error.empty()) LogService::error("JournalLDAO.resize: " + error);
}

// These calls hand over to JournalOps unchanged. It lives in the unnamed namespace, so callers
// depend on this class and not on the table template.
std::string JournalLDAO::canSave(const Journal& journal) { return JournalOps::canSave(journal); }
std::string JournalLDAO::save(Journal& journal, bool callCanSave, bool isToSynchronize) {
    return JournalOps::save(journal, callCanSave, isToSynchronize);
}
std::string JournalLDAO::justSaveSync(Journal& journal) { return JournalOps::justSaveSync(journal); }
std::string JournalLDAO::justSaveAllSync(std::vector<Journal>& journals) {
    return JournalOps::justSaveAllSync(journals);
}
std::string JournalLDAO::delete_(Journal& journal) { return JournalOps::delete_(journal); }
std::string JournalLDAO::cloudDelete(const Journal& journal) { return JournalOps::cloudDelete(journal); }
std::string JournalLDAO::undelete(Journal& journal) { return JournalOps::undelete(journal); }
std::string JournalLDAO::canRecreateOnCloud(const Journal& journal) { return JournalOps::canRecreateOnCloud(journal); }
void JournalLDAO::deleteAllSync() { JournalOps::deleteAllSync(); }

Result<int64_t> JournalLDAO::countAllSync() { return JournalOps::countAll(); }
Result<int64_t> JournalLDAO::countToSynchronize() { return JournalOps::countToSynchronize(); }
Result<std::vector<Journal>> JournalLDAO::getToSynchronize() { return JournalOps::getToSynchronize(); }
Result<int64_t> JournalLDAO::getLastExternalIntId() { return JournalOps::getLastExternalIntId(); }
Result<std::vector<int64_t>> JournalLDAO::getExternalIds() { return JournalOps::getExternalIds(); }

Result<std::vector<Journal>> JournalLDAO::getList(int64_t count, const std::string& search, bool deleted,
                                                  int64_t offset) {
    return JournalOps::list("getList", [&](const auto& s) {
        // Designated initialisers must follow the order in which the fields are declared, so a new
        // option goes in its place, not at the end.
        return s.getListFilterSync({.count = count,
                                    .filters = {{"deleted", deleted}},
                                    .listSearchProperties = {"journalId", "name", "names"},
                                    .offset = offset,
                                    .search = search,
                                    // Code, then local id, part the journals of one display order, so that no
                                    // page repeats or skips one of them.
                                    .sortProperties = {BaseLDAO::sqlSortAsc("displayOrder"),
                                                       BaseLDAO::sqlSortAsc("journalId"), BaseLDAO::sqlSortAsc("id")}});
    });
}

// Nothing is added to the filters here, not even the deleted flag that getList sets.
Result<std::vector<Journal>> JournalLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset) {
    return JournalOps::getListFilter(count, filters, offset);
}
Result<int64_t> JournalLDAO::getCountFilter(const SqlFilterMap& filters) { return JournalOps::getCountFilter(filters); }

Result<std::vector<Journal>> JournalLDAO::getJournalsOfTypesSync(const std::vector<std::string>& types) {
    return JournalOps::list("getJournalsOfTypesSync",
                            [&](const auto& s) { return s.getJournalsOfTypesSync(types); });
}

Maps::CodeLabels JournalLDAO::getMap(const std::vector<Journal>& journals) {
    Maps::CodeLabels out;
    for (const Journal& journal : journals) {
        // Entries keep the order of the journals, which a map sorted by code would lose, at the
        // cost of a scan for each journal. V1 Sales, V2 Shop, V1 Export gives V1 Export, V2 Shop.
        auto same = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == journal.journalId; });
        if (same != out.end())
            same->second = journal.name;
        else
            out.emplace_back(journal.journalId, journal.name);
    }
    return out;
}

// This and the next question are not opposites: with both sorts of sale journal both answer true,
// and with no sale journal both answer false.
Result<bool> JournalLDAO::isSaleJournalWithVatSync() {
    return JournalOps::guarded<bool>("isSaleJournalWithVatSync",
                                     [](const auto& s) { return s.isSaleJournalVatIncludedEqualSync(true); });
}
Result<bool> JournalLDAO::isSaleJournalWithoutVatSync() {
    return JournalOps::guarded<bool>("isSaleJournalWithoutVatSync",
                                     [](const auto& s) { return s.isSaleJournalVatIncludedEqualSync(false); });
}

}  // namespace neska
