#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/om_api/doc.h"
#include "store/dao_sqlite/base_sdao.h"

namespace neska {

extern template class BaseSDAO<Doc>;

// The document heads.
class DocSDAO : public BaseSDAO<Doc> {
public:
    DocSDAO();

    // The highest number of the journal's not-deleted documents; 0 when none.
    Result<int64_t> getLastNumberSync(const std::string& journalId) const;
    // The highest number the journal ever gave, deleted documents included; 0 when none.
    Result<int64_t> getLastNumberWithDeletedSync(const std::string& journalId) const;
    // The first not-deleted document of that journal and number.
    Result<std::optional<Doc>> getByJournalIdNumberSync(const std::string& journalId, int64_t number) const;
    // A not-deleted document of the journal (the first the store gives, no order).
    Result<std::optional<Doc>> getFirstInJournalIdSync(const std::string& journalId) const;

    // The earliest date of the not-deleted documents dated after `after` (none: any date), and
    // the latest date of all not-deleted documents; none when no such document has a date.
    Result<std::optional<DateTime>> getFirstDateSync(const std::optional<DateTime>& after) const;
    Result<std::optional<DateTime>> getLastDateSync() const;

    // Another not-deleted document with the same docId, else with the same journal and number;
    // an unnumbered document (number 0) shares its number with none.
    Result<std::optional<Doc>> getSameKeyObjectSync(const Doc& doc) const override;

    // A document open in an editor is not sent while it is being changed.
    Result<int64_t> countIsToSynchronizeSync() const override;
    Result<std::vector<Doc>> getListIsToSynchronizeSync() const override;

    // Physical deletes that answer the engine's error ("" when done).
    [[nodiscard]] std::string deleteByIdSync(int64_t id) const;
    [[nodiscard]] std::string deleteEverySync() const;

    // The local selection tick alone, so that a card read before an edit never writes back the
    // rest of the document; nothing else changes (no time stamp, no export mark).
    [[nodiscard]] std::string setSelectedSync(int64_t id, bool selected) const;
    // The same for all those documents, in one transaction: all or none.
    [[nodiscard]] std::string setSelectedAllSync(const std::vector<int64_t>& ids, bool selected) const;

    // The not-deleted documents whose header link holds that pair, by the index on the link: the
    // statistics see one empty link on nearly every document and would have the planner scan.
    Result<std::vector<Doc>> getListLinkedToSync(const std::string& journalId2, int64_t number2) const;
};

}  // namespace neska
