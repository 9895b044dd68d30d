/*
 * Locates a DBF package's folders, checks them and trades data with an in-process DBF server
 * through files in the database folder. The paths build on each other: the ini file gives the data
 * root, the database name is joined to it, and the DATA folder and table files are looked up
 * below. A read writes its queries to one file, runs the server and collects one JSON file per
 * query; a write appends CSV lines, which a separate server run is asked to apply. Both take the
 * database folder's lock first. The database name comes from the session, else from the thread's
 * last login check.
 */
#include "store/dao_client/bridge/dbf_tools.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "base/services/dbf_package.h"
#include "base/services/file_tools.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/json_depth.h"
#include "base/tools/string_tools.h"
#include "model/om_api/lookup_code.h"
#include "model/om_api/record_json.h"
#include "stand_ins/dbf_server/dbf_server.h"
#include "stand_ins/dbf_server/dbf_table.h"

namespace neska {

namespace fs = std::filesystem;

namespace {

// The name kept by the last login check that got past the folder checks.
thread_local std::string tDbfKeptDbName;

// 300000 ms, five minutes. Atomic because it can be set on one thread while another computes a
// deadline from it.
std::atomic<int64_t> gDbfRunTimeoutMs{5 * 60 * 1000};

// An absolute point on the steady clock, so a change of the system time does not stretch or
// shorten a wait. Each call starts a new full limit: a read may wait up to one limit for the lock
// and then give the server run another.
std::chrono::steady_clock::time_point dbfToolsDeadline() {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(gDbfRunTimeoutMs.load());
}

// The error_code overload makes an unreadable path count as "not a directory" instead of throwing;
// the checks below then report it as a message.
bool dbfToolsIsDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool dbfToolsIsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The size test keeps a lone root separator, so "/" stays "/" and does not become an empty path.
std::string dbfToolsWithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == FileTools::kSep) path.pop_back();
    return path;
}

// Whether the existing folder `inner` lies inside the existing folder `outer`, both with their
// symbolic links resolved.
bool dbfToolsLiesInside(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    const fs::path a = fs::canonical(inner, ec);
    if (ec) return false;
    const fs::path b = fs::canonical(outer, ec);
    if (ec) return false;
    // With outer "/p", inner "/p/data/db" gives "data/db" and passes, "/q/db" gives "../q/db" and
    // fails, and the same folder gives "." and fails. Paths without a common root give an empty
    // result, which fails too. The comparison is purely textual, so both sides must be canonical
    // first.
    const fs::path rel = a.lexically_relative(b);
    return !rel.empty() && rel != "." && *rel.begin() != "..";
}

// A DBF table or write-file key: letters, digits and "_" only, as the bridge's own names are.
bool dbfToolsIsTableName(const std::string& name) {
    // One to 32 characters. The names become parts of file names and of the quoted path in a
    // query, so separators, dots and quotes must not get through: "doc_1" passes, "doc.1" does
    // not.
    if (name.empty() || name.size() > 32) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// The DATA folder of a database folder, found without regard to case.
fs::path dbfToolsDataFolder(const fs::path& database) {
    if (std::optional<fs::path> found = dbfFileNoCase(database, "DATA", true)) return *found;
    // The result may not exist: callers that need the folder must still test it.
    return database / "DATA";
}

// Read in binary so that no line break is altered, then converted to UTF-8, which the JSON parser
// and the messages expect. A file that cannot be opened contributes no bytes rather than an error.
std::string dbfToolsReadLatin1(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return dbfLatin1ToUtf8(bytes);
}

// A file that is already absent is no error and gives "" as well.
std::string dbfToolsRemove(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    return ec ? ec.message() : "";
}

// A value of a write file: null as "", numbers bare, anything else as quoted text cut to 250
// characters, its quotes doubled and its line breaks written "||".
std::string dbfToolsCsvValue(const Json* value) {
    if (!value || value->is_null()) return "\"\"";
    if (value->is_number_integer() || value->is_number_unsigned()) return value->dump();
    if (value->is_number_float()) {
        const double d = value->get<double>();
        char buf[64];
        // Gives the shortest text that reads back as the same double, with a "." whatever the
        // locale. That is at most 24 characters, so the buffer suffices.
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
        std::string t(buf, p);
        // Keeps a whole float recognisable as a float: 2.0 comes out as "2" and is written "2.0",
        // while 2.5 and 1e+30 stay as they are. The "n" catches "nan" and "inf", which must not
        // get a ".0".
        if (t.find_first_of(".eEn") == std::string::npos) t += ".0";
        return t;
    }
    std::string text;
    if (value->is_string()) text = value->get<std::string>();
    else if (value->is_boolean()) text = value->get<bool>() ? "true" : "false";
    else text = value->dump();
    // Cut before the escaping, so the limit counts the value's own text and can never split a
    // doubled quote; the written field may be longer than 250.
    text = StringTools::left(text, 250);
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') out += "\"\"";
        else if (c == '\r') {
            out += "||";
            // A CR LF pair counts as one break: "a", CR, LF, "b" becomes "a||b", not "a||||b".
            // With no raw break left, each record stays on one line of the file.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') out += "||";
        else out += c;
    }
    return out + "\"";
}

}  // namespace

// ---- The package and its folders ----

std::string DbfTools::getDbfPackagePath() { return DbfPackage::folder(); }
std::string DbfTools::iniBaseName(const std::string& packageName) { return DbfPackage::iniBaseName(packageName); }
std::string DbfTools::getDbfPackageName() { return DbfPackage::detect(); }
bool DbfTools::isDbfPackage() { return DbfPackage::isPackage(); }

// A failed read of the ini file gives "" here too; getDataPath keeps the two cases apart.
std::string DbfTools::getDbfPackageDataPath() {
    Result<std::optional<std::string>> root = getDataPath(getDbfPackagePath());
    if (!root.ok() || !root.value()) return "";
    return *root.value();
}

std::string DbfTools::getDbfIniFilePath(const std::string& folder) { return DbfPackage::iniFilePath(folder); }

Result<std::optional<std::string>> DbfTools::readIniValue(const std::string& iniPath, const std::string& key) {
    return DbfPackage::readIniValue(iniPath, key);
}

// Three outcomes: an error when the ini file cannot be read, no value when there is no ini file or
// key, else the path.
Result<std::optional<std::string>> DbfTools::getDataPath(const std::string& folder) {
    const std::string ini = getDbfIniFilePath(folder);
    if (ini.empty()) return std::nullopt;
    Result<std::optional<std::string>> root = readIniValue(ini, "DataPath");
    // An empty value is passed on before the join below, which would otherwise turn it into the
    // package folder itself. Callers therefore test for an empty text as well as for no value.
    if (!root.ok() || !root.value() || root.value()->empty()) return root;
    fs::path path(*root.value());
    // In the folder "/srv/pkg", "data" becomes "/srv/pkg/data"; an absolute value is kept.
    if (path.is_relative()) path = fs::path(folder) / path;
    return std::optional<std::string>(path.string());
}

std::string DbfTools::getDbfIniValue(const std::string& key) {
    const std::string ini = getDbfIniFilePath(getDbfPackagePath());
    if (ini.empty()) return "";
    Result<std::optional<std::string>> value = readIniValue(ini, key);
    if (!value.ok() || !value.value()) return "";
    return *value.value();
}

// Root "/srv/pkg/data" and name " demo " give "/srv/pkg/data/demo". The name is only trimmed here,
// not checked: an empty one would give the data root itself, and ".." would leave it, so callers
// run FileTools::isPlainName on it first.
std::string DbfTools::getDbfDataPath(const std::string& folder, const std::string& dbName) {
    Result<std::optional<std::string>> root = getDataPath(folder);
    if (!root.ok() || !root.value() || root.value()->empty()) return "";
    return dbfToolsWithoutTrailingSeparator((fs::path(*root.value()) / StringTools::trim(dbName)).string());
}

// The kept name is thread-local: a thread that has not run checkDbfPackage itself gets "" when the
// session names no database.
std::string DbfTools::getDbName() {
    const std::string name = StringTools::trim(SessionService::dbName());
    return name.empty() ? tDbfKeptDbName : name;
}

// Names without extension. isDbfDataPath refuses a database that lacks one of these files, so a
// name added here also makes the login refuse databases without that table.
std::vector<std::string> DbfTools::getRequiredTable() { return {"cust", "dochead", "docdet", "codes", "incodes", "jnl"}; }

std::string getDbfDirPath() {
    const std::string name = DbfTools::getDbName();
    // The name is about to become a path component, so one that is not a plain folder name makes
    // the folder unknown (""), which also empties what getDbfPathData builds on it.
    if (!FileTools::isPlainName(name)) return "";
    const std::string database = DbfTools::getDbfDataPath(DbfTools::getDbfPackagePath(), name);
    return database.empty() ? "" : FileTools::addSlash(database);
}

std::string getDbfPathData() {
    const std::string database = getDbfDirPath();
    if (database.empty()) return "";
    return FileTools::addSlash(dbfToolsDataFolder(database).string());
}

std::string getDbfPath(const std::string& table) {
    const std::string data = getDbfPathData();
    const std::string name = table + ".dbf";
    if (!data.empty())
        if (std::optional<fs::path> found = dbfFileNoCase(data, name)) return found->string();
    // Reached when no file matches: the path still names the expected file, so the failure shows
    // up where it is opened. With an unknown DATA folder it is just "cust.dbf".
    return data + name;
}

std::string DbfQuery::getQuery() const {
    // A full query text wins and where is then ignored.
    if (!query.empty()) return query;
    std::string text = "SELECT * FROM '" + getDbfPath(table) + "'";
    // The condition is inserted as it stands, so whoever fills where must already have quoted its
    // values.
    if (!where.empty()) text += " WHERE " + where;
    return text;
}

// ---- Checks ----

std::string DbfTools::isDbfIniFiles(const std::string& folder, const std::string& stem) {
    if (folder.empty()) return "Empty DBF INI file path";
    if (!dbfFileNoCase(folder, stem + ".ini")) return "'" + stem + ".ini' file not found in: '" + folder + "'";
    if (!dbfFileNoCase(folder, stem + ".exe")) return "'" + stem + ".exe' file not found in: '" + folder + "'";
    return "";
}

// Either pair of files is enough. A folder with neither is reported by the first pair's message
// alone.
std::string DbfTools::isDbfIniPath(const std::string& folder) {
    const std::string logistics = isDbfIniFiles(folder, "logistics");
    if (logistics.empty() || isDbfIniFiles(folder, "tarn").empty()) return "";
    return logistics;
}

std::string DbfTools::isDbfDataPath(const std::string& folder, const std::string& dbName) {
    Result<std::optional<std::string>> root = getDataPath(folder);
    if (!root.ok()) return root.error();
    if (!root.value() || root.value()->empty()) return "<DataPath> not found in " + folder;
    const std::string& dataRoot = *root.value();
    if (!dbfToolsIsDirectory(dataRoot)) return "'" + dataRoot + "' directory does not exist.";
    // The name comes from the folder list: as a folder name it must stay one folder below the root.
    const std::string name = StringTools::trim(dbName);
    if (!FileTools::isPlainName(name)) return "The DBF database name '" + name + "' is not a plain folder name.";
    const fs::path database = fs::path(dataRoot) / name;
    if (!dbfToolsIsDirectory(database)) return "'" + database.string() + "' directory does not exist.";
    const fs::path data = dbfToolsDataFolder(database);
    if (!dbfToolsIsDirectory(data)) return "'" + data.string() + "' directory does not exist.";
    for (const std::string& table : getRequiredTable()) {
        // Compared without regard to case, so "CUST.DBF" satisfies "cust"; the message names the
        // lower-case form.
        if (!dbfFileNoCase(data, table + ".dbf"))
            return "The file '" + (data / (table + ".dbf")).string() + "' does not exist.";
    }
    return "";
}

std::string DbfTools::writeDbfServerFile(const std::string& /*file*/) {
    // No program is written into the package: the server of this installation runs in process.
    return DbfServer::isAvailable() ? "" : "The DBF server program is not available.";
}

std::string DbfTools::isDbfServerPath(const std::string& folder, const std::string& dbName) {
    if (std::string e = isDbfIniPath(folder); !e.empty()) return e;
    if (std::string e = writeDbfServerFile((fs::path(folder) / "dbf-server.exe").string()); !e.empty()) return e;
    if (std::string e = isDbfDataPath(folder, dbName); !e.empty()) return e;
    // A folder the user names must hold the database it points to.
    const std::string database = getDbfDataPath(folder, dbName);
    // An absolute data path pointing elsewhere passes every earlier check and is stopped here.
    // This has to come after isDbfDataPath, because resolving links fails for folders that do not
    // exist.
    if (!dbfToolsLiesInside(database, folder))
        return "The DBF database folder '" + database + "' is not inside '" + folder + "'.";
    return "";
}

std::string DbfTools::checkDbfPackage(const std::string& dbName) {
    const std::string package = SessionService::dbfPackage();
    const std::string notBridged = TS::lArgs("2892^It is not a {0} database.", {package});
    if (!SessionService::isDbDbf()) return package.empty() ? "" : notBridged;
    const std::string folder = getDbfPackagePath();
    if (std::string e = isDbfIniPath(folder); !e.empty()) return e;
    if (std::string e = isDbfDataPath(folder, dbName); !e.empty()) return notBridged + "\n" + e;
    if (std::string e = writeDbfServerFile((fs::path(folder) / "dbf-server.exe").string()); !e.empty()) return e;
    // Kept before the imports, because the reads they cause ask getDbName for the database, and
    // the session may not name one yet. It stays set even when an import below fails.
    tDbfKeptDbName = StringTools::trim(dbName);
    Result<DbfRecords> init = importDbf(getInitQueries());
    if (!init.ok()) return init.error();
    // Built only after the first import has succeeded, since building these queries can need the
    // id of a lookup table.
    Result<std::vector<DbfQuery>> settings = getSettingsQueries();
    if (!settings.ok()) return settings.error();
    Result<DbfRecords> imported = importDbf(settings.value());
    if (!imported.ok()) return imported.error();
    return "";
}

// ---- The DBF server program ----

int64_t DbfTools::runTimeoutMs() { return gDbfRunTimeoutMs.load(); }
// Zero or a negative value restores the default of five minutes.
void DbfTools::setRunTimeoutMsForTest(int64_t ms) { gDbfRunTimeoutMs = ms > 0 ? ms : 5 * 60 * 1000; }

// Nothing is returned: callers learn the outcome from the files the run leaves. A read passes the
// query file and the base name of its answers, a write-back the DATA folder and the path of its
// error file.
void DbfTools::runDbfServer(const std::string& /*folder*/, const std::string& first, const std::string& second) {
    // The program of the package folder is our own server, run in process with two arguments.
    if (std::shared_ptr<DbfServer> server = DbfServer::current()) server->run(first, second, dbfToolsDeadline());
}

Result<DbfResults> DbfTools::readDbf(const std::vector<DbfQuery>& queries) {
    if (getDbfIniFilePath(getDbfPackagePath()).empty())
        return failure("DBF: there is no DBF package in '" + getDbfPackagePath() + "'.");
    const std::string name = getDbName();
    if (!FileTools::isPlainName(name)) return failure("DBF: the database name '" + name + "' is not a plain folder name.");
    // Checked for the whole list before anything is written, because getQuery puts the table name
    // into a quoted file path.
    for (const DbfQuery& q : queries)
        if (!dbfToolsIsTableName(q.table)) return failure("DBF: '" + q.table + "' is not a table name.");
    const std::string database = getDbfDataPath(getDbfPackagePath(), name);
    if (database.empty() || !dbfToolsIsDirectory(database))
        return failure("DBF: the database folder of '" + name + "' is not known.");
    const std::string base = (fs::path(database) / "query").string();
    // The work files have fixed names ("query.sql", "query1.json"), so two runs in one folder
    // would overwrite each other's. The lock must cover everything from the removal of old files
    // to the reading of the last answer.
    DbfFolderLock lock(database, dbfToolsDeadline());
    if (!lock.locked()) return failure("DBF: the database folder '" + database + "' stays busy.");

    // Files of an earlier run must not pass for this run's answers.
    (void)dbfToolsRemove(base + ".err");
    for (size_t i = 0; i < queries.size(); ++i) (void)dbfToolsRemove(base + std::to_string(i + 1) + ".json");
    std::string text;
    // The order of the statements is what links answers to queries: the first query is answered in
    // "query1.json", the second in "query2.json".
    for (size_t i = 0; i < queries.size(); ++i) text += (i ? "\r\n" : "") + queries[i].getQuery();
    if (std::string e = FileTools::stringToFile(text, base + ".sql"); !e.empty()) return failure("DBF: " + e);

    runDbfServer(getDbfPackagePath(), base + ".sql", base + ".json");

    // Looked at before any answer, so that a failed run is reported with the server's own message
    // and not as a missing JSON file.
    if (dbfToolsIsFile(base + ".err")) {
        const std::string message = dbfToolsReadLatin1(base + ".err");
        (void)dbfToolsRemove(base + ".err");
        return failure("DBF server: " + message);
    }
    DbfResults results;
    for (size_t i = 0; i < queries.size(); ++i) {
        const std::string file = base + std::to_string(i + 1) + ".json";
        // Also the way a run that ended without answers or an error file shows itself. One missing
        // answer fails the whole read; no partial results are returned.
        if (!dbfToolsIsFile(file)) return failure("JSON file for table '" + queries[i].table + "' not found.");
        const std::string json = dbfToolsReadLatin1(file);
        (void)dbfToolsRemove(file);
        std::string refused;
        Json parsed = parseJson<Json>(json, "The JSON file for table '" + queries[i].table + "'", refused);
        // Tested before is_discarded, so that the parser's own reason for a refusal is not
        // replaced by the general message.
        if (!refused.empty()) return failure(refused);
        if (parsed.is_discarded())
            return failure("Read JSON file for table '" + queries[i].table + "': the text is not JSON");
        if (!parsed.is_array())
            return failure("Read JSON file for table '" + queries[i].table + "': the value is not a list");
        DbfRows rows;
        rows.reserve(parsed.size());
        for (Json& row : parsed) rows.push_back(std::move(row));
        // Files are numbered from 1, results from 0: "query1.json" is stored under 0.
        results[static_cast<int>(i)] = std::move(rows);
    }
    return results;
}

// Drops the error, so an empty list can mean no rows or a failed run; use readDbf where the
// difference matters.
DbfRows DbfTools::queryDbf(const std::string& table, const std::string& query) {
    Result<DbfResults> result = readDbf({DbfQuery{.table = table, .query = query}});
    if (!result.ok()) return {};
    auto it = result.value().find(0);
    return it == result.value().end() ? DbfRows{} : std::move(it->second);
}

// ---- Write files ----

Json DbfTools::expandListFields(const Json& object) {
    Json out = Json::object();
    for (const auto& [key, value] : object.items()) {
        // An empty list also counts as plain and so leaves no key at all. A single null, object or
        // list among the elements keeps the whole field as it is.
        const bool plainList = value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& e) {
                                   return e.is_number() || e.is_boolean() || e.is_string();
                               });
        if (!plainList) {
            out[key] = value;
            continue;
        }
        // Removes one final "s" at most: "address" gives "addres1", and "data" gives "data1".
        const std::string base = StringTools::endsWith(key, "s") ? key.substr(0, key.size() - 1) : key;
        for (size_t i = 0; i < value.size(); ++i) out[base + std::to_string(i + 1)] = value[i];
    }
    return out;
}

std::string DbfTools::addToWriteInDbf(const std::vector<const BaseOM*>& records, const std::string& tableName,
                                      const std::string& keyName, const std::string& fields) {
    if (!isDbfPackage() || records.empty()) return "";
    if (!dbfToolsIsTableName(tableName) || !dbfToolsIsTableName(keyName))
        return "DBF: bad file name '" + tableName + "_" + keyName + "'";
    const std::string database = getDbfDirPath();
    if (database.empty() || !dbfToolsIsDirectory(database)) return "DBF: the database folder is not known";
    const std::string data = getDbfPathData();
    const fs::path file = fs::path(data) / (tableName + "_" + keyName + ".csv");
    DbfFolderLock lock(database, dbfToolsDeadline());
    if (!lock.locked()) return "DBF: the database folder '" + database + "' stays busy.";
    // Asked while the lock is held, so that two writers taking turns cannot both find the file
    // missing and both write a header.
    const bool isNew = !fs::exists(file);

    std::vector<std::string> wanted;
    for (const std::string& f : StringTools::split(fields, ","))
        if (std::string t = StringTools::trim(f); !t.empty()) wanted.push_back(t);
    std::vector<std::string> columns;
    std::string text;
    for (const BaseOM* record : records) {
        const Json object = expandListFields(recordToJson(*record));
        if (columns.empty()) {
            // The first record fixes the columns for the whole call, in the order of its JSON and
            // not of the fields argument. The names are compared after the lists are expanded, so
            // a list column must be requested as "vala1", not "valas".
            for (const auto& [key, value] : object.items())
                if (wanted.empty() || std::find(wanted.begin(), wanted.end(), key) != wanted.end()) columns.push_back(key);
            // An existing file gets no second header, so calls that append to the same file must
            // produce the same columns in the same order.
            if (isNew) text += StringTools::join(columns, ",") + "\n";
        }
        std::string line;
        for (size_t i = 0; i < columns.size(); ++i) {
            auto it = object.find(columns[i]);
            // A key this record lacks is written as an empty quoted field, which keeps later
            // values under their own columns; a key the first record lacked is left out.
            line += (i ? "," : "") + dbfToolsCsvValue(it == object.end() ? nullptr : &*it);
        }
        text += line + "\n";
    }
    // The text of all records is complete before this single append, so an error above leaves the
    // file untouched.
    if (std::string e = FileTools::stringToFileAppend(text, file.string()); !e.empty()) return "DBF: " + e;
    return "";
}

std::string DbfTools::writeAllInDbf() {
    if (!isDbfPackage()) return "";
    const std::string database = getDbfDirPath();
    const std::string data = getDbfPathData();
    if (database.empty() || !dbfToolsIsDirectory(data)) return "DBF: the DATA folder of the database is not known";
    DbfFolderLock lock(database, dbfToolsDeadline());
    if (!lock.locked()) return "DBF: the database folder '" + database + "' stays busy.";
    const std::string errorFile = data + "update.err";
    runDbfServer(getDbfPackagePath(), data, errorFile);
    // The absence of the error file is reported as success. Otherwise its text is read first and
    // the file then removed, so the next write-back does not report it again.
    if (!dbfToolsIsFile(errorFile)) return "";
    const std::string message = dbfToolsReadLatin1(errorFile);
    (void)dbfToolsRemove(errorFile);
    return "DBF: " + message;
}

std::string DbfTools::writeInDbf(const std::vector<LookupCode>& codes, const std::string& fields) {
    if (!isDbfPackage()) return "";
    std::vector<const BaseOM*> records;
    // Only pointers into codes are kept, which is enough because they are used before this call
    // returns.
    for (const LookupCode& c : codes) records.push_back(&c);
    // A failed append stops here, before the write-back. With no codes nothing is appended, but
    // writeAllInDbf still runs and hands over the files already waiting.
    if (std::string e = addToWriteInDbf(records, "incodes", "TABCODE", fields); !e.empty()) return e;
    return writeAllInDbf();
}

}  // namespace neska
