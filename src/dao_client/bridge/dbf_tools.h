#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "om_api/attachment.h"
#include "tools/result.h"

namespace neska {

struct BaseOM;
struct Doc;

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
};

// The records an import made, in the order of its queries and rows.
using DbfRecords = std::vector<std::shared_ptr<BaseOM>>;

// The legacy DBF package beside the program: its detection, its data path and the headless
// Peppol sending.
class DbfTools {
public:
    // "Zuzuridur" when the parent of the current folder holds logistics.ini and logistics.exe,
    // "Tarn" when it holds tarn.ini and tarn.exe, else "".
    static std::string getDbfPackageName();
    // The package name found at start-up (SessionService::dbfPackage) is not empty.
    static bool isDbfPackage();
    // Key "DataPath" of section "default" of the package's ini file; "" when absent.
    static std::string getDbfPackageDataPath();
    // The ini file's base name of a package name ("logistics" for "Zuzuridur"); "" when unknown.
    static std::string iniBaseName(const std::string& packageName);

    // --- A package folder (the one beside the program, or one the user names) ---
    // Its ini and program files are found without regard to case, as on the package's own system.

    // The ini file of the package in that folder: logistics.ini when logistics.ini and
    // logistics.exe are there, else tarn.ini when tarn.ini and tarn.exe are; "" for neither.
    static std::string getDbfIniFilePath(const std::string& folder);
    // One key of an ini file, from the entries before its first section header; keys match
    // exactly. Blank lines and those starting with ";" or "#" are skipped, a line starting with
    // white space continues the one before. "" for a missing file, none for a missing key; a file
    // that cannot be read or a line that is no entry is an error.
    static Result<std::optional<std::string>> readIniValue(const std::string& iniPath, const std::string& key);
    // "DataPath" of the folder's ini file, a relative one taken from the folder; none when there
    // is no ini file or no such key.
    static Result<std::optional<std::string>> getDataPath(const std::string& folder);
    // The data root of the folder joined with the database name trimmed, without a trailing
    // separator; "" when the folder has no data root.
    static std::string getDbfDataPath(const std::string& folder, const std::string& dbName);
    // The DBF database of the open folder: its folder name, trimmed.
    static std::string getDbName();
    // The DBF tables every bridged database holds.
    static std::vector<std::string> getRequiredTable();

    // Checks: "" when all is well, else the message.
    // "Empty DBF INI file path", or which of "<stem>.ini" and "<stem>.exe" the folder lacks.
    static std::string isDbfIniFiles(const std::string& folder, const std::string& stem);
    // "" when the folder holds either package's files, else the message of the "logistics" check.
    static std::string isDbfIniPath(const std::string& folder);
    // The data root, the database folder (the database name must be a plain name), its DATA
    // folder and the required tables' files, in that order, the first missing one named.
    static std::string isDbfDataPath(const std::string& folder, const std::string& dbName);
    // The folder of the initialise screen: isDbfIniPath, then isDbfDataPath, and the database
    // folder must lie inside the folder (symbolic links resolved). Writes nothing: the DBF server
    // program stays in the program's own folder.
    static std::string isDbfServerPath(const std::string& folder, const std::string& dbName);
    // The login's check of the folder against the package beside the program: "" when there is
    // no package and the folder is not bridged, "2892^It is not a {0} database." when a package
    // is there but the folder is not bridged; a bridged folder passes.
    static std::string checkDbfPackage(const std::string& dbName);

    // --- Imports ---

    // The journals and lookup tables, each replacing its local table.
    static std::vector<DbfQuery> getInitQueries();
    // The settings codes: of "PARAM" those containing "COMPANY_" or starting with "UBL_", and
    // every currency and VAT code; merged. The error when a lookup table's id cannot be read.
    static Result<std::vector<DbfQuery>> getSettingsQueries();
    // Runs the queries and stores their rows as records. No DBF server program comes with this
    // version yet: an error, and nothing imported.
    static Result<DbfRecords> importDbf(const std::vector<DbfQuery>& queries);

    // In a DBF-bridged folder, appends one CSV line per record (the keys of its server JSON, only
    // those of `fields`, comma-separated, when given) to "<table>_<key>.csv" in the package's data
    // folder, with a header line when the file is new; elsewhere nothing. "" or the write error.
    [[nodiscard]] static std::string addToWriteInDbf(const std::vector<const BaseOM*>& records,
                                                     const std::string& tableName,
                                       const std::string& keyName, const std::string& fields = "");
    // In a DBF-bridged folder, hands the pending files to the DBF server program: "" or "DBF: " and
    // its error; elsewhere "" at once.
    [[nodiscard]] static std::string writeAllInDbf();

    // The headless sending of pending Peppol documents of one journal's range (named arguments
    // of the command line), in the open folder: the due ones (never sent, or last rejected) are
    // sent, 10 seconds are given to the access point, their statuses are asked and the DBF files
    // written. "" when every due document was sent; else why not (also logged): a refused
    // argument ("sendDocsToPeppolWithoutUI: missing parameters."; unknown ones are ignored), a
    // number without document (nothing sent), or the documents that could not be sent (the
    // others were sent and checked). Status checks and the DBF write are only logged.
    // Network: calls the access point.
    [[nodiscard]] static std::string sendDocsToPeppolWithoutUI(const std::map<std::string, std::string>& args);

    // One line for each argument of the headless sending that is missing, empty or wrong, or that
    // the sending does not know, naming it and what is expected; empty when all are right.
    static std::vector<std::string> headlessArgumentErrors(const std::map<std::string, std::string>& args);
    // The command line of the headless sending, with what each argument holds.
    static std::string headlessUsage();

    // The PDF that the DBF package made for the document; "" when there is none (the package's
    // PDFs are not read yet).
    static std::string getPdfFromDbf(const Doc& doc);
    // The package's files to send with the document, in order; none yet.
    static std::vector<Attachment> getDocAttachmentsToSend(const Doc& doc);
};

}  // namespace neska
