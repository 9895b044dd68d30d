#include "dao_client/journal_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"

namespace neska {

namespace {

struct JournalOps : TableLDAO<JournalOps, Journal, JournalSDAO> {
    static constexpr const char* kClassName = "JournalLDAO";
    static constexpr const char* kCollection = "journals";
};

}  // namespace

int JournalLDAO::getStockCoefficientOfType(std::string_view type) {
    for (std::string_view out : {"CD", "CI", "SC", "KT"})
        if (type == out) return -1;
    for (std::string_view in : {"CC", "SD", "SI", "FD", "KM", "KI"})
        if (type == in) return 1;
    return 0;
}

Result<std::optional<Journal>> JournalLDAO::getByJournalIdSync(const std::string& journalId) {
    if (journalId.empty()) return std::optional<Journal>{};
    return JournalOps::read("getByJournalIdSync", [&](const JournalSDAO& s) { return s.getByKeySync(journalId); });
}

}  // namespace neska
