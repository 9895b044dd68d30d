#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

extern template class BaseIDAO<Doc>;

// The document heads in the object database: the twin of DocSDAO, with the same operations and
// answers. Its collection keeps, beside the common indexes, `docId` (hashed), `journalId_number`
// (journal hashed, number in order), `date` (in order), `thirdPartyId` (hashed) and
// `isToSendToPeppol_peppolTechnicalStatus_date` (in order; the Peppol work lists' count): the
// key, the journal-and-number and the server-id lookups walk their index and read one head.
class DocIDAO : public BaseIDAO<Doc> {
public:
    DocIDAO();

    // Deleted or not, with the working state of a read (its deposits), as the SQLite read.
    Result<std::optional<Doc>> getSync(int64_t id) const;
    // The first not-deleted head of that docId, and the first head of that server id (deleted
    // or not): the generic answers, walking `docId` and `externalIntId` without building the
    // query of a filter map.
    Result<std::optional<Doc>> getByKeySync(const std::string& docId) const override;
    Result<std::optional<Doc>> getByExternalIdSync(int64_t externalIntId) const;

    // The highest number of the journal's not-deleted documents; 0 when none.
    Result<int64_t> getLastNumberSync(const std::string& journalId) const;
    // The highest number the journal ever gave, deleted documents included; 0 when none.
    Result<int64_t> getLastNumberWithDeletedSync(const std::string& journalId) const;
    // The first not-deleted document of that journal and number (by local id).
    Result<std::optional<Doc>> getByJournalIdNumberSync(const std::string& journalId, int64_t number) const;
    // A not-deleted document of the journal (the lowest number).
    Result<std::optional<Doc>> getFirstInJournalIdSync(const std::string& journalId) const;

    // The earliest date of the not-deleted documents dated after `after` (none: any date), and
    // the latest date of all not-deleted documents; none when no such document has a date.
    Result<std::optional<DateTime>> getFirstDateSync(const std::optional<DateTime>& after) const;
    Result<std::optional<DateTime>> getLastDateSync() const;

    // A document open in an editor is not sent while it is being changed; deleted ones are not
    // sent either (the SQLite store's rule).
    Result<int64_t> countIsToSynchronizeSync() const override;
    Result<std::vector<Doc>> getListIsToSynchronizeSync() const override;

    // Another not-deleted document with the same docId, else with the same journal and number;
    // an unnumbered document (number 0) shares its number with none.
    Result<std::optional<Doc>> getSameKeyObjectSync(const Doc& doc) const override;

    // Physical deletes that answer the engine's error ("" when done).
    [[nodiscard]] std::string deleteByIdSync(int64_t id) const;
    [[nodiscard]] std::string deleteEverySync() const;

    // The local selection tick alone: the stored head is read and put back with only that field
    // changed, in one write transaction; nothing else changes.
    [[nodiscard]] std::string setSelectedSync(int64_t id, bool selected) const;
    // The same for all those documents, in one transaction: all or none.
    [[nodiscard]] std::string setSelectedAllSync(const std::vector<int64_t>& ids, bool selected) const;

    // The not-deleted documents whose header link holds that pair, by local id.
    Result<std::vector<Doc>> getListLinkedToSync(const std::string& journalId2, int64_t number2) const;

private:
    Result<int64_t> lastNumber(const char* operation, const std::string& journalId, bool withDeleted) const;
    Result<std::optional<DateTime>> dateBound(const char* operation, IndexRange range) const;
    Result<std::optional<Doc>> firstOfQuery(const char* operation, const ObjectDbQuery& query) const;
};

}  // namespace neska
