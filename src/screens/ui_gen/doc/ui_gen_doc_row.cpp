/*
 * Reads document rows from the store and turns them into list cards and titles, and holds the
 * state the row editor relies on. List calls run from the request through a helper that reads the
 * store to UiGenDocRowCard, and store failures or standard exceptions come back as error cards or
 * a plain title. The editor side shares two things kept here: the provider that answers the held
 * document for each role, and the short list of edited rows found by key. A provider has to be set
 * before an editor is opened, and a row has to be kept before a control can refer to it.
 */
#include "screens/ui_gen/doc/ui_gen_doc_row.h"

#include <exception>
#include <limits>
#include <optional>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/record_id.h"
#include "model/om_api/doc.h"
#include "screens/ui_gen/gen_list_forms.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_row_ldao.h"

namespace neska {

namespace {

// The editors open at once are few (a document form, a row form over it); older ones are let go.
constexpr std::size_t kKeptEditedRows = 8;

// Each thread has its own two slots, so a provider set on one thread is not seen from another. The
// reference lets set() write the same slot that get() reads.
DocRowParent::Provider& providerOf(DocRowParent::Role role) {
    thread_local DocRowParent::Provider backOffice;
    thread_local DocRowParent::Provider pos;
    return role == DocRowParent::Role::pos ? pos : backOffice;
}

// The document of that id, or none when it cannot be read (the reason logged).
std::optional<Doc> readDoc(std::int64_t docId, const char* where) {
    try {
        Result<std::optional<Doc>> doc = DocLDAO::getSync(docId);
        // A document that is simply absent also comes back as none, but without a log line: only a
        // failed read or an exception is logged.
        if (doc.ok()) return std::move(doc.value());
        LogService::error(std::string(where) + ": doc id " + std::to_string(docId) + " cannot be read: " + doc.error());
    } catch (const std::exception& e) {
        LogService::error(std::string(where) + ": doc id " + std::to_string(docId) + ": " + e.what());
    }
    return std::nullopt;
}

GenCards cardsOfDoc(const UiGenDocRow& screen, const GenRequest& r) {
    if (r.parentId == 0) return screen.getErrorCards("UiGenRow.genListGetCards requires parentId != 0");
    Result<std::optional<Doc>> doc = DocLDAO::get(r.parentId);
    if (!doc.ok()) return screen.getErrorCards(doc.error());
    // A parent document that no longer exists gives an empty list, not an error card.
    if (!doc.value()) return {};
    Result<std::vector<DocRow>> rows = UiGenDocRow::pageOfDoc(*doc.value(), r.offset, r.count);
    if (!rows.ok()) return screen.getErrorCards(rows.error());
    GenCards cards;
    cards.reserve(rows->size());
    // Handing over the document already read spares one store read per card, which getGenCard
    // would do if it got null.
    for (const DocRow& row : rows.value()) cards.push_back(UiGenDocRowCard::getGenCard(row, &*doc.value()));
    return cards;
}

GenCardPtr cardOfRow(const UiGenDocRow& screen, std::int64_t objectId) {
    Result<std::optional<DocRow>> row = DocRowLDAO::get(objectId);
    if (!row.ok()) return screen.getErrorCard(row.error());
    if (!row.value())
        return screen.getErrorCard(screen.tableName + ".genListGetCard: row id " + std::to_string(objectId) +
                                   " not found");
    const std::optional<Doc> doc = readDoc(row.value()->doc_id, "UiGenDocRow.genListGetCard");
    // With no document the card gets null and getGenCard reads it once more, so a lasting failure
    // ends as an error card there.
    return UiGenDocRowCard::getGenCard(*row.value(), doc ? &*doc : nullptr);
}

}  // namespace

void DocRowParent::set(Role role, Provider provider) { providerOf(role) = std::move(provider); }

std::shared_ptr<Doc> DocRowParent::get(Role role) {
    const Provider& provider = providerOf(role);
    if (!provider) return nullptr;
    try {
        // A provider that throws counts as one that holds no document; callers have to handle null
        // in either case.
        return provider();
    } catch (const std::exception& e) {
        LogService::error(std::string("DocRowParent.get: ") + e.what());
    }
    return nullptr;
}

UiGenDocRow::UiGenDocRow(std::string name) : GenListForm(std::move(name)) {
    isFolderSpecific = true;
    listSearch = true;
    listPreview = false;
    listAdd = true;
    listForm = true;
    listMaxWidth = 1000;
    formDelete = true;
    formSave = true;
    formMaxWidth = 1000;
}

std::string UiGenDocRow::labelOf(const Doc& doc) {
    return doc.journalId + " - " + (doc.number != 0 ? std::to_string(doc.number) : "#" + std::to_string(doc.id));
}

std::string UiGenDocRow::of(std::int64_t docId) {
    if (docId == 0) return "";
    // The title still renders when the read fails, since readDoc turns failures into none.
    const std::optional<Doc> doc = readDoc(docId, "UiGenDocRow.of");
    return doc ? labelOf(*doc) : "??";
}

Result<std::vector<DocRow>> UiGenDocRow::pageOfDoc(const Doc& doc, int offset, int count) {
    // A document not stored yet can have no stored rows, so the store is not asked.
    if (isNewRecordId(doc.id)) return std::vector<DocRow>{};
    // The index on (doc_id, rowOrder) serves the page; the id keeps rows sharing a place in a
    // steady order until the next document save renumbers them.
    // The store reads an offset only with a limit: every row from the offset on is "no limit".
    const std::int64_t limit = count > 0 ? count : std::numeric_limits<std::int64_t>::max();
    // For example, offset 20 with count 10 reads ten rows after the first twenty, while offset 20
    // with count 0 reads everything after them. A negative offset is read as 0.
    return DocRowLDAO::getListFilter({{"doc_id", doc.id}, {"deleted", false}}, limit, offset > 0 ? offset : 0,
                                     std::vector<SqlSortProperty>{SqlSortProperty::asc("rowOrder"),
                                                                  SqlSortProperty::asc("id")});
}

Task<std::string> UiGenDocRow::genListGetTitle(GenRequest r) {
    std::string title = TS::l("129^document rows");
    if (r.parentId != 0) title += " " + of(r.parentId);
    co_return title;
}

Task<GenCards> UiGenDocRow::genListGetCards(GenRequest r) {
    GenCards cards;
    try {
        cards = cardsOfDoc(*this, r);
    } catch (const std::exception& e) {
        LogService::error(tableName + ".genListGetCards(doc id " + std::to_string(r.parentId) + "): " + e.what());
        cards = getErrorCards(e.what());
    }
    co_return cards;
}

Task<GenCardPtr> UiGenDocRow::genListGetCard(GenRequest r) {
    GenCardPtr card;
    try {
        card = cardOfRow(*this, r.objectId);
    } catch (const std::exception& e) {
        LogService::error(tableName + ".genListGetCard(row id " + std::to_string(r.objectId) + "): " + e.what());
        card = getErrorCard(e.what());
    }
    co_return card;
}

// The row's own document names the holder; parentId serves for a new row or when the row cannot be
// read. Without either, the general word for ticket or document stays.
std::string UiGenDocRow::titleOf(std::int64_t objectId, std::int64_t parentId) const {
    const bool existing = objectId != 0;
    std::string noun = TS::l("133^row");
    std::string holder = tableName == GenListForms::docRowPos ? TS::l("132^ticket") : TS::l("81^document");
    bool holderFound = false;
    if (existing) {
        Result<std::optional<DocRow>> row = DocRowLDAO::get(objectId);
        if (row.ok() && row.value()) {
            noun += " " + std::to_string(row.value()->rowOrder);
            if (const std::optional<Doc> doc = readDoc(row.value()->doc_id, "UiGenDocRow.genFormGetTitle")) {
                holder = labelOf(*doc);
            }
            // Set even when the document could not be read: the row was found, so parentId is no
            // longer consulted.
            holderFound = true;
        }
    }
    if (!holderFound && parentId != 0) {
        if (const std::optional<Doc> doc = readDoc(parentId, "UiGenDocRow.genFormGetTitle")) holder = labelOf(*doc);
    }
    return (existing ? TS::l("44^modify") : TS::l("43^add")) + " " + noun + " " +
           (existing ? TS::l("131^of") : TS::l("130^to")) + " " + holder;
}

Task<std::string> UiGenDocRow::genFormGetTitle(GenRequest r) {
    std::string title;
    try {
        title = titleOf(r.objectId, r.parentId);
    } catch (const std::exception& e) {
        LogService::error(tableName + ".genFormGetTitle(row id " + std::to_string(r.objectId) + "): " + e.what());
        title = tableName;
    }
    co_return title;
}

// The pointer leads into edited_, so it holds only until the next keepEditedRow, which may erase
// or move the entries. Null means the key is unknown or its row was let go.
DocRow* UiGenDocRow::editedRow(const std::string& key) {
    for (auto& [k, row] : edited_)
        if (k == key) return &row;
    return nullptr;
}

std::string UiGenDocRow::keepEditedRow(DocRow row) {
    // The counter is shared by the screens of the thread, so two instances with the same name
    // never hand out the same key.
    static thread_local std::int64_t next = 0;
    std::string key = "DocRow:" + tableName + ":" + std::to_string(++next);
    // New rows go to the end, so the first entry is the oldest. With eight kept, a ninth pushes
    // out the first, and controls still holding that key find no row.
    if (edited_.size() >= kKeptEditedRows) edited_.erase(edited_.begin());
    edited_.emplace_back(key, std::move(row));
    return key;
}

// Returns 0, the failure value of save and delete, so a caller can refuse and return in one
// statement. Without logIt the reason is left in lastError only.
std::int64_t UiGenDocRow::refuse(const std::string& message, bool logIt) {
    lastError = message;
    if (logIt) LogService::error(message);
    return 0;
}

}  // namespace neska
