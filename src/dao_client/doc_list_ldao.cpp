/*
 * Reads pages of document heads and builds the short text that names the documents using a
 * journal. Both queries run through DocListOps, which binds the shared table operations to the
 * document table.
 */
#include "dao_client/doc_list_ldao.h"

#include "dao_client/table_ldao.h"
#include "dao_sqlite/table_sdaos.h"

namespace neska {

namespace {

struct DocListOps : TableLDAO<DocListOps, Doc, DocSDAO> {
    static constexpr const char* kClassName = "DocListLDAO";
    static constexpr const char* kCollection = "docs";
};

}  // namespace

Result<std::vector<Doc>> DocListLDAO::getListFilter(int64_t count, const SqlFilterMap& filters, int64_t offset,
                                                    const std::optional<std::vector<SqlSortProperty>>& sortProperties) {
    return DocListOps::list("getListFilter", [&](const DocSDAO& s) {
        // value_or replaces just an absent sort list; an empty one is passed on as it is.
        return s.getListFilterSync({.count = count,
                                    .filters = filters,
                                    .offset = offset,
                                    .sortProperties = sortProperties.value_or(
                                        std::vector<SqlSortProperty>{BaseLDAO::sqlSortDesc("date")})});
    });
}

Result<std::string> DocListLDAO::getDocUsingJournal(const Journal& journal) {
    // A fourth document is read only to know that there are more than three.
    Result<std::vector<Doc>> docs = DocListOps::list("getDocUsingJournal", [&](const DocSDAO& s) {
        // Ascending order makes the text name the three lowest numbers.
        return s.getListFilterSync({.count = 4,
                                    .filters = {{"journalId", journal.journalId}, {"deleted", false}},
                                    .sortProperties = {BaseLDAO::sqlSortAsc("number")}});
    });
    if (!docs.ok()) return failure(docs.error());
    std::string text;
    for (size_t i = 0; i < docs->size() && i < 3; ++i) {
        if (i > 0) text += ", ";
        // Numbers 3, 5, 8 and 9 in journal "VF" give "VF - 3, VF - 5, VF - 8, ..."; a head without
        // a number shows 0.
        text += journal.journalId + " - " + std::to_string(docs.value()[i].number);
    }
    if (docs->size() > 3) text += ", ...";
    return text;
}

}  // namespace neska
