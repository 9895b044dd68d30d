#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/attachment.h"

namespace neska {

struct BaseOM;
struct Doc;
struct LookupCode;

// One query of a run of the DBF server program; a plain value, copied freely.
struct DbfQuery {
    // The DBF table in lower case, without extension ("jnl", "codes", "incodes", "cust", ...): it
    // names the query in messages and chooses the record made of each row.
    std::string table;
    // The whole query text; empty: every row of the table, filtered by where.
    std::string query;
    std::string where;
    // The import empties the local table before it stores the rows; false merges them.
    bool isClearTable = false;

    bool operator==(const DbfQuery&) const = default;

    // query when not empty, else SELECT * FROM '<table file>' [WHERE where].
    std::string getQuery() const;
};

// The records an import made, in the order of its queries and rows.
using DbfRecords = std::vector<std::shared_ptr<BaseOM>>;
// The rows of one query, each an object from column name to value.
using DbfRows = std::vector<nlohmann::ordered_json>;
// The rows of a run, by the 0-based position of the query.
using DbfResults = std::map<int, DbfRows>;

// The legacy DBF package beside the program and its bridge: detection, folders, checks, the DBF
// server program's query and write files, the import of its rows, the document helpers and the
// headless Peppol sending.
class DbfTools {
public:
    // --- The package and its folders ---

    // The parent of the current folder.
    static std::string getDbfPackagePath();
    // "Zuzuridur" when the package folder holds logistics.ini and logistics.exe, "Tarn" when it
    // holds tarn.ini and tarn.exe, else "" (names compared without regard to case).
    static std::string getDbfPackageName();
    // The package name found at start-up (SessionService::dbfPackage) is not empty.
    static bool isDbfPackage();
    // "DataPath" of the package folder's ini file; "" when absent.
    static std::string getDbfPackageDataPath();
    // The ini file's base name of a package name ("logistics" for "Zuzuridur"); "" when unknown.
    static std::string iniBaseName(const std::string& packageName);
    // The ini file of the package in that folder; "" for neither package.
    static std::string getDbfIniFilePath(const std::string& folder);
    // One key of an ini file, from the entries before its first section header (see DbfPackage).
    static Result<std::optional<std::string>> readIniValue(const std::string& iniPath, const std::string& key);
    // "DataPath" of the folder's ini file, a relative one taken from the folder; none when there
    // is no ini file or no such key.
    static Result<std::optional<std::string>> getDataPath(const std::string& folder);
    // A key of the package folder's ini file; "" when absent or unreadable.
    static std::string getDbfIniValue(const std::string& key);
    // The data root of the folder joined with the database name trimmed, without a trailing
    // separator; "" when the folder has no data root.
    static std::string getDbfDataPath(const std::string& folder, const std::string& dbName);
    // The DBF database of the open folder (its name trimmed), else the one of the last check.
    static std::string getDbName();
    // The DBF tables every bridged database holds.
    static std::vector<std::string> getRequiredTable();

    // --- Checks: "" when all is well, else the message ---

    // "Empty DBF INI file path", or which of "<stem>.ini" and "<stem>.exe" the folder lacks.
    static std::string isDbfIniFiles(const std::string& folder, const std::string& stem);
    // "" when the folder holds either package's files, else the message of the "logistics" check.
    static std::string isDbfIniPath(const std::string& folder);
    // The data root, the database folder (the database name must be a plain name), its DATA
    // folder and the required tables' files, in that order, the first missing one named.
    static std::string isDbfDataPath(const std::string& folder, const std::string& dbName);
    // The DBF server program comes with this installation and runs in process: nothing is
    // written into the package; "" when it is there.
    static std::string writeDbfServerFile(const std::string& file);
    // isDbfIniPath, the DBF server, then isDbfDataPath; and the database folder must lie inside
    // the folder (symbolic links resolved).
    static std::string isDbfServerPath(const std::string& folder, const std::string& dbName);
    // The login's check of the package: "" when there is no package and the folder is not
    // bridged, "2892^It is not a {0} database." when a package is there but the folder is not
    // bridged; a bridged folder is checked, its database name kept, and its journals, lookup
    // tables and settings imported.
    static std::string checkDbfPackage(const std::string& dbName);

    // --- The DBF server program ---

    // Runs the DBF server with its two arguments and waits for its end (or its time limit).
    static void runDbfServer(const std::string& folder, const std::string& first, const std::string& second);
    // The queries in one run: each query's rows, or the error of the run.
    static Result<DbfResults> readDbf(const std::vector<DbfQuery>& queries);
    // One query's rows; none after a failed run.
    static DbfRows queryDbf(const std::string& table, const std::string& query);
    // A journal id that may stand in a query: 1 to 8 characters, no quote, bracket or control
    // character.
    static bool isJournalIdOk(const std::string& journalId);
    // The time limit of one run, in milliseconds.
    static int64_t runTimeoutMs();
    static void setRunTimeoutMsForTest(int64_t ms);

    // --- Write files, applied by the next write-back ---

    // With a package, appends one CSV line per record (its server JSON with list fields
    // expanded; only the keys named in `fields` when given) to "<table>_<key>.csv" in the DATA
    // folder, with a header line when the file is new; without one nothing. "" or the error.
    [[nodiscard]] static std::string addToWriteInDbf(const std::vector<const BaseOM*>& records,
                                                     const std::string& tableName, const std::string& keyName,
                                                     const std::string& fields = "");
    // A list field (a list of plain values) becomes numbered keys: "valas" [a, b] gives "vala1",
    // "vala2"; other entries stay.
    static nlohmann::ordered_json expandListFields(const nlohmann::ordered_json& object);
    // With a package, hands the write files to the DBF server: "" or "DBF: " and its error.
    [[nodiscard]] static std::string writeAllInDbf();
    // With a package, the codes to "incodes" keyed by "TABCODE", then writeAllInDbf.
    [[nodiscard]] static std::string writeInDbf(const std::vector<LookupCode>& codes, const std::string& fields);

    // --- Imports ---

    // The journals and lookup tables, each replacing its local table.
    static std::vector<DbfQuery> getInitQueries();
    // The settings codes: of "PARAM" those containing "COMPANY_" or starting with "UBL_", and
    // every currency and VAT code; merged. The error when a lookup table's id cannot be read.
    static Result<std::vector<DbfQuery>> getSettingsQueries();
    // Runs the queries and stores their rows as records: the error of the run (nothing stored)
    // or of a row or store (the earlier queries stay stored), else every record made.
    static Result<DbfRecords> importDbf(const std::vector<DbfQuery>& queries);
    // The record of one row of a query, matched to its local record when the query merges.
    static Result<std::shared_ptr<BaseOM>> getNewObjFromDbfObj(const DbfQuery& query,
                                                               const nlohmann::ordered_json& row);
    // The numbered columns of a row into the record's list fields; "" or why a value does not fit.
    static std::string fillListFieldsFromDbf(const std::string& table, BaseOM& record,
                                             const nlohmann::ordered_json& row);
    // Stores the records of one query (emptying the local table first for a clearing query).
    [[nodiscard]] static std::string writeNewObjs(const DbfQuery& query, DbfRecords& records);
    // Empties the local table of a DBF table; other names do nothing.
    static void clearTableSync(const std::string& table);
    // The document rows pointed to their local documents, and the rows of replaced documents
    // removed.
    [[nodiscard]] static std::string manageLinkedObjects(const std::string& table, DbfRecords& records);
    // A "PEPPOL" action "Not to send" for a document without any Peppol action yet.
    [[nodiscard]] static std::string addActionForDocNotToSend(const Doc& doc);
    // Imports one document again, with its customer and rows; shows how it went. "" or the error.
    [[nodiscard]] static std::string importOneDoc(const std::string& journalId, int64_t number);
    // The company's settings codes of "PARAM" (code with "COMPANY_" or starting with "UBL_"), by code.
    static Result<std::vector<LookupCode>> getCompanySettings();
    // With a package, the company settings to the DBF lookup codes at once. "" or the error.
    [[nodiscard]] static std::string saveCompanySettingsToDbf();

    // --- Document helpers ---

    // Per journal, the highest document number in the DBF documents.
    static std::map<std::string, int64_t> getJnlMaxNumber();
    // Per customer-invoice and credit-note journal, the lowest number dated on or after its
    // company's Peppol start date.
    static std::map<std::string, int64_t> getJnlMinNumberForPeppol();
    // "date >= {^YYYY/MM/DD}" of the journal's company's Peppol start date (today when unset).
    static std::string getFilterPeppolStartDate(const std::string& journalId);
    // Reads the package's attachment rows to send: of the document and its journal, or of every
    // document when none is given. The rows are held by the calling thread, so the thread that
    // writes the UBL reads them first.
    static void readDocAttachmentsToSend(const Doc* doc = nullptr);
    // The attachment rows last read on this thread (for the tests and the UBL writer's diagnostics).
    static const DbfRows& docAttachments();
    // The package's files to send with the document, in order.
    static std::vector<Attachment> getDocAttachmentsToSend(const Doc& doc);
    // The journal id padded to 8 and the number right-aligned in 8.
    static std::string getKeyDocAttachment(const Doc& doc);
    // The journal id padded to 8 and its Peppol layout number padded to 8.
    static std::string getKeyJnlAttachment(const std::string& journalId);
    // No ":" and no leading "\\" or "//".
    static bool isRelativePath(const std::string& path);
    // The setting "UBL_<journal>_LAYOUT", 1 when unset.
    static int64_t getPeppolLayout(const std::string& journalId);
    // The PDF that the package printed for the document; "" when there is none.
    static std::string getPdfFromDbf(const Doc& doc);
    // The package's PDF folder, found once per login.
    static std::string getPdfDir();
    // The PDF folder and the attachment rows are dropped (at login and logout).
    static void resetState();

    // --- Headless sending ---

    // The headless sending of pending Peppol documents of one journal's range (named arguments
    // of the command line), in the open folder: the range is imported from the DBF files, the due
    // ones (never sent, or last rejected) are sent, 10 seconds are given to the access point,
    // their statuses are asked and the DBF files written. "" when every due document was sent;
    // else why not (also logged): a refused argument ("sendDocsToPeppolWithoutUI: missing
    // parameters."), a failed import, a number without document (nothing sent), or the documents
    // that could not be sent (the others were sent and checked). Status checks and the DBF write
    // are only logged. Network: calls the access point.
    [[nodiscard]] static std::string sendDocsToPeppolWithoutUI(const std::map<std::string, std::string>& args);

    // One line for each argument of the headless sending that is missing, empty or wrong, or that
    // the sending does not know, naming it and what is expected; empty when all are right.
    static std::vector<std::string> headlessArgumentErrors(const std::map<std::string, std::string>& args);
    // The command line of the headless sending, with what each argument holds.
    static std::string headlessUsage();
    // The key of the protected store that holds a folder user's password for unattended runs.
    static std::string unattendedPasswordKey(const std::string& folder, const std::string& user);
};

// The database folder with a trailing separator.
std::string getDbfDirPath();
// Its DATA folder with a trailing separator (found without regard to case).
std::string getDbfPathData();
// The table's file in the DATA folder (found without regard to case; "<table>.dbf" when missing).
std::string getDbfPath(const std::string& table);
// The three document queries of a journal's range (last 0: no upper bound): customers, heads, rows.
std::vector<DbfQuery> getDbfQueriesDoc(const std::string& journalId, int64_t from, int64_t to);
// {^YYYY/MM/DD}.
std::string formatDbfDate(const DateTime& date);

}  // namespace neska
