#pragma once

#include <optional>
#include <vector>

#include "base/tools/date_time.h"
#include "base/tools/result.h"
#include "model/om_api/doc.h"
#include "store/objectdb_dao/base_idao.h"

namespace neska {

// The cash-drawer queries over the document heads in the object database: the twin of
// CashDrawerSDAO's record reads. The latest opening or closing walks the index `date` from the
// newest document and stops at its first match (of two of the same instant, the later local id,
// as SQLite answers); the documents after a moment walk it upwards from that moment, excluded.
class CashDrawerIDAO : public BaseIDAO<Doc> {
public:
    CashDrawerIDAO();

    Result<std::optional<Doc>> cashDrawerGetLastOpening() const;
    Result<bool> cashDrawerIsOpen() const;
    // The not-deleted documents dated strictly after the date that are no longer new, by date.
    Result<std::vector<Doc>> getDocumentsForStats(const DateTime& date) const;
    // The same, new documents included.
    Result<std::vector<Doc>> getDocumentsAfterDate(const DateTime& date) const;

private:
    Result<std::optional<Doc>> latestOf(const std::vector<std::string>& posOperations) const;
    Result<std::vector<Doc>> after(const char* operation, const DateTime& date, bool withNew) const;
};

}  // namespace neska
