/*
 * Finds the legacy DBF package in a folder, checks that folder, queues records for it as CSV lines
 * and runs the Peppol sending that has no user interface. Folder checks build on one another: the
 * ini file gives the data root, the data root and the database name give the database folder, and
 * each step relies on the one before. The sending first collects the due documents of a number
 * range, then sends them, waits, asks their statuses and hands over the DBF files. Most methods
 * report by text, where an empty string means success, so callers test for emptiness. The class
 * keeps no state of its own; whether the open folder is bridged comes from SessionService.
 */
#include "dao_client/bridge/dbf_tools.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dao_client/access_point_hooks.h"
#include "dao_client/action_ldao.h"
#include "dao_client/doc_ldao.h"
#include "dao_client/lookup_table_ldao.h"
#include "dao_extend/doc_x_dao.h"
#include "om_api/action.h"
#include "om_api/doc.h"
#include "om_api/record_json.h"
#include "services/base/dbf_package.h"
#include "services/base/file_tools.h"
#include "services/base/log_service.h"
#include "services/base/session_service.h"
#include "services/base/translation_service.h"
#include "tools/pause.h"
#include "tools/string_tools.h"

namespace neska {

namespace {

// Accepts a whole decimal number and nothing else. from_chars takes no leading plus sign, so one
// is skipped first: "+12" gives 12. "12a" stops before the end, "" has no digits and a value
// beyond 64 bits sets an error, so all three give none. Negative numbers pass here; isRight
// refuses them.
std::optional<int64_t> toInteger(const std::string& text) {
    int64_t v = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return v;
}

enum class ArgumentKind { text, journal, number };

// One row describes one argument for the checks, the error lines and the usage text together, so
// an argument added to the table shows up in all three. The sending itself still has to read it by
// name.
struct HeadlessArgument {
    const char* name;
    const char* placeholder;
    const char* expected;
    ArgumentKind kind;
};

// In the order of the command line.
constexpr HeadlessArgument kHeadlessArguments[] = {
    {"folder", "FOLDER", "the company folder, as named in the folder list", ArgumentKind::text},
    {"user", "USER", "the user who sends", ArgumentKind::text},
    {"jnl", "JOURNAL", "the journal of the documents, without a double quote", ArgumentKind::journal},
    {"numberFrom", "N", "the first document number, a whole number above 0", ArgumentKind::number},
    {"numberTo", "N", "the last document number, a whole number above 0", ArgumentKind::number},
};

// Expects a trimmed value that is not empty, because readArgumentErrors handles those cases first.
// A number must be at least 1, so "0" and "-3" are refused just like "abc".
bool isRight(ArgumentKind kind, const std::string& value) {
    switch (kind) {
        case ArgumentKind::text: return true;
        // The journal goes between double quotes in the queries of the DBF files.
        case ArgumentKind::journal: return !StringTools::contains(value, "\"");
        case ArgumentKind::number: {
            const std::optional<int64_t> n = toInteger(value);
            return n && *n >= 1;
        }
    }
    // Reached only by a value outside the enumeration; it then counts as wrong.
    return false;
}

// The lines of headlessArgumentErrors for the arguments the sending reads.
std::vector<std::string> readArgumentErrors(const std::map<std::string, std::string>& args) {
    std::vector<std::string> errors;
    for (const HeadlessArgument& a : kHeadlessArguments) {
        // A missing argument and an empty one get different messages, so the iterator is kept
        // beside the trimmed value. A value of blanks only counts as empty.
        auto it = args.find(a.name);
        const std::string value = it == args.end() ? std::string() : StringTools::trim(it->second);
        std::string problem;
        if (it == args.end()) problem = "is missing";
        else if (value.empty()) problem = "is empty";
        else if (!isRight(a.kind, value)) problem = "'" + value + "' is wrong";
        // For numberFrom "0" the line reads "--numberFrom '0' is wrong: expected the first
        // document number, a whole number above 0".
        if (!problem.empty()) errors.push_back(std::string("--") + a.name + " " + problem + ": expected " + a.expected);
    }
    return errors;
}

}  // namespace

namespace {

// Quotes a field only when it holds a comma, a double quote or a line break, and doubles the
// quotes inside it. The text a"b,c becomes "a""b,c", while plain text is returned unchanged.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Strings are written without their JSON quotes. Other values use their JSON text, so a nested
// array such as [1,2] contains a comma and is quoted to stay in one column. Null gives an empty
// field.
std::string csvValue(const Json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return csvField(value.get<std::string>());
    return csvField(value.dump());
}

}  // namespace

std::string DbfTools::addToWriteInDbf(const std::vector<const BaseOM*>& records, const std::string& tableName,
                                      const std::string& keyName, const std::string& fields) {
    // Outside a bridged folder there is nothing to queue, which counts as success, so callers need
    // not test for a bridge themselves.
    if (!SessionService::isDbDbf() || records.empty()) return "";
    // Both names become part of the file name, so they are checked before any path is built from
    // them.
    if (!FileTools::isPlainName(tableName) || !FileTools::isPlainName(keyName))
        return "DBF: bad file name '" + tableName + "_" + keyName + "'";
    const std::string dataPath = getDbfPackageDataPath();
    if (dataPath.empty()) return "DBF: the data folder of the DBF package is not known";
    const std::filesystem::path file = std::filesystem::path(dataPath) / (tableName + "_" + keyName + ".csv");
    std::vector<std::string> keys;
    if (!fields.empty()) keys = StringTools::split(fields, ",");
    std::string lines;
    // Looked up before the stream is opened, because opening for append creates the file and the
    // header would then never be written.
    const bool isNew = !std::filesystem::exists(file);
    for (const BaseOM* record : records) {
        const Json object = recordToJson(*record);
        // Without a field list the first record sets the columns for the whole call. Later records
        // follow the same columns in the same order, and keys that only they have are left out.
        if (keys.empty())
            for (const auto& [key, value] : object.items()) keys.push_back(key);
        // The header goes in once, before the first record of a new file. An existing file keeps
        // the header it was created with, so calls that append to the same file must use the same
        // columns.
        if (isNew && lines.empty()) {
            std::string header;
            for (const std::string& key : keys) header += (header.empty() ? "" : ",") + csvField(key);
            lines += header + "\n";
        }
        std::string line;
        bool first = true;
        for (const std::string& key : keys) {
            if (!first) line += ",";
            first = false;
            // A key the record lacks still gets its comma and an empty field, which keeps the
            // later values under their headings. With keys a,b,c and no b the line is "1,,3".
            auto it = object.find(key);
            if (it != object.end()) line += csvValue(*it);
        }
        lines += line + "\n";
    }
    // Binary mode keeps "\n" as one byte on every platform. The lines were gathered in memory
    // first, so an exception while converting a record leaves the file untouched.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << lines;
    // Flushing before the test brings out a failure such as a full disk, which buffered output
    // would otherwise show only when the stream closes.
    out.flush();
    if (!out) return "DBF: cannot write '" + file.string() + "'";
    return "";
}

std::string DbfTools::writeAllInDbf() {
    if (!SessionService::isDbDbf()) return "";
    // The DBF server program of the legacy package is not part of this installation.
    return "DBF: the DBF server program is not available";
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Trims ASCII white space only: an ini file of the package may be in a Windows code page, whose
// bytes must come through as they are.
std::string trimBytes(std::string_view text) {
    // The two ends move towards each other and stop when they meet, so text of blanks only gives
    // an empty string.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

// Changes only the bytes A to Z and does not depend on the locale. Accented letters therefore
// compare by their exact bytes.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The file of that name in the folder, the name compared without regard to case (an exact
// match first); none when there is none or the folder cannot be read.
std::optional<fs::path> fileNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // The exact name needs no scan of the folder, and it wins when names differing only in case
    // stand side by side.
    if (fs::is_regular_file(folder / name, ec)) return folder / name;
    const std::string wanted = lowerAscii(name);
    // The error_code forms keep an unreadable folder from throwing: opening or advancing sets ec,
    // the loop ends and the result is none. If several names differ only in case, the directory
    // order, which is unspecified, decides which one is found.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // A folder that happens to have the wanted name is passed over, since only regular files
        // count.
        if (lowerAscii(it->path().filename().string()) == wanted && it->is_regular_file(typeError)) return it->path();
    }
    return std::nullopt;
}

// Uses the error_code form, so a path that cannot be examined counts as no directory instead of
// throwing.
bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool isFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Stops at one character, so the root "/" is kept.
std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == FileTools::kSep) path.pop_back();
    return path;
}

// Whether the existing folder `inner` lies inside the existing folder `outer`, both with their
// symbolic links resolved.
bool liesInside(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    // canonical resolves links and ".." and needs an existing path; a failure on either side
    // counts as not inside.
    const fs::path a = fs::canonical(inner, ec);
    if (ec) return false;
    const fs::path b = fs::canonical(outer, ec);
    if (ec) return false;
    const fs::path rel = a.lexically_relative(b);
    // For /pkg/data/acme in /pkg the relative path is data/acme, which passes. The same folder
    // gives "." and /other gives ../other, so both fail. Comparing whole path parts also keeps
    // /pkg2 from counting as inside /pkg, which a comparison of text prefixes would allow.
    return !rel.empty() && rel != "." && *rel.begin() != "..";
}

}  // namespace

std::string DbfTools::getDbfIniFilePath(const std::string& folder) {
    if (folder.empty()) return "";
    // Both files of a pair must be present, so an ini file without its program does not count. The
    // order matters: a folder holding both pairs is treated as logistics.
    for (const char* stem : {"logistics", "tarn"}) {
        const std::string base = stem;
        std::optional<fs::path> ini = fileNoCase(folder, base + ".ini");
        if (ini && fileNoCase(folder, base + ".exe")) return ini->string();
    }
    return "";
}

Result<std::optional<std::string>> DbfTools::readIniValue(const std::string& iniPath, const std::string& key) {
    std::error_code ec;
    // A missing file gives an empty string, not none, so a caller can tell it from a file that
    // lacks the key.
    if (!fs::exists(iniPath, ec)) return std::optional<std::string>(std::string());
    auto [text, error] = FileTools::fileToString(iniPath);
    if (!error.empty()) return failure(error);
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first key and keep
    // it from matching.
    if (StringTools::startsWith(text, "\xEF\xBB\xBF")) text.erase(0, 3);

    // The logical lines, each with the number of the line it starts on.
    std::vector<std::pair<size_t, std::string>> lines;
    const std::vector<std::string> raw = StringTools::split(text, "\n");
    for (size_t i = 0; i < raw.size(); ++i) {
        // Trimming also removes the carriage return that a Windows line ending leaves after the
        // split at "\n".
        const std::string line = trimBytes(raw[i]);
        // Tested on the trimmed line, so an indented comment is skipped too and does not continue
        // the entry above it.
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        // The raw line decides, since trimming has removed the indentation. An indented line with
        // nothing before it starts an entry of its own.
        if (isBlank(raw[i].front()) && !lines.empty()) {
            // Joined without a separator: "DataPath=/data" followed by an indented "/books"
            // becomes "DataPath=/data/books".
            lines.back().second += line;
            continue;
        }
        lines.emplace_back(i + 1, line);
    }
    std::optional<std::string> value;
    for (const auto& [number, line] : lines) {
        // Only the entries before the first section count.
        if (line.front() == '[' && line.back() == ']') break;
        // Only the first equals sign separates, so "a=b=c" has the key a and the value "b=c".
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            return failure("'" + iniPath + "' line " + std::to_string(number) + ": '" + line +
                           "' is neither a section, a comment nor an entry");
        // The loop goes on after a match, so the last of several equal keys wins, and a malformed
        // line further down but before the first section still makes the whole read fail.
        if (trimBytes(std::string_view(line).substr(0, eq)) == key) value = trimBytes(std::string_view(line).substr(eq + 1));
    }
    return value;
}

Result<std::optional<std::string>> DbfTools::getDataPath(const std::string& folder) {
    const std::string ini = getDbfIniFilePath(folder);
    if (ini.empty()) return std::nullopt;
    Result<std::optional<std::string>> root = readIniValue(ini, "DataPath");
    // An error, a missing key and an empty value are passed on as they are. Joining an empty value
    // with the folder would wrongly make the folder itself the data root.
    if (!root.ok() || !root.value() || root.value()->empty()) return root;
    fs::path path(*root.value());
    // With folder /pkg the value "data" becomes /pkg/data, while "/srv/data" stays as it is.
    if (path.is_relative()) path = fs::path(folder) / path;
    return std::optional<std::string>(path.string());
}

// Folds an unreadable ini file into the same "" as a missing data root. Use isDbfDataPath when the
// reason is needed.
std::string DbfTools::getDbfDataPath(const std::string& folder, const std::string& dbName) {
    Result<std::optional<std::string>> root = getDataPath(folder);
    if (!root.ok() || !root.value() || root.value()->empty()) return "";
    return withoutTrailingSeparator((fs::path(*root.value()) / StringTools::trim(dbName)).string());
}

std::string DbfTools::getDbName() { return StringTools::trim(SessionService::dbName()); }

std::vector<std::string> DbfTools::getRequiredTable() { return {"cust", "dochead", "docdet", "codes", "incodes", "jnl"}; }

std::string DbfTools::isDbfIniFiles(const std::string& folder, const std::string& stem) {
    if (folder.empty()) return "Empty DBF INI file path";
    if (!fileNoCase(folder, stem + ".ini")) return "'" + stem + ".ini' file not found in: '" + folder + "'";
    if (!fileNoCase(folder, stem + ".exe")) return "'" + stem + ".exe' file not found in: '" + folder + "'";
    return "";
}

std::string DbfTools::isDbfIniPath(const std::string& folder) {
    const std::string logistics = isDbfIniFiles(folder, "logistics");
    // Either pair is enough. When both fail, only the logistics message is returned, although the
    // tarn files were looked for as well.
    if (logistics.empty() || isDbfIniFiles(folder, "tarn").empty()) return "";
    return logistics;
}

std::string DbfTools::isDbfDataPath(const std::string& folder, const std::string& dbName) {
    // Unlike getDbfDataPath, this passes on the ini file's own error, such as the line that could
    // not be read.
    Result<std::optional<std::string>> root = getDataPath(folder);
    if (!root.ok()) return root.error();
    if (!root.value() || root.value()->empty()) return "<DataPath> not found in " + folder;
    const std::string& dataRoot = *root.value();
    if (!isDirectory(dataRoot)) return "'" + dataRoot + "' directory does not exist.";
    // The name comes from the folder list: as a folder name it must stay one folder below the root.
    const std::string name = StringTools::trim(dbName);
    if (!FileTools::isPlainName(name)) return "The DBF database name '" + name + "' is not a plain folder name.";
    const fs::path database = fs::path(dataRoot) / name;
    if (!isDirectory(database)) return "'" + database.string() + "' directory does not exist.";
    const fs::path data = database / "DATA";
    if (!isDirectory(data)) return "'" + data.string() + "' directory does not exist.";
    for (const std::string& table : getRequiredTable()) {
        // The DATA folder and the table files are looked up in exactly this case; only the ini and
        // program files are found without regard to case.
        const fs::path file = data / (table + ".dbf");
        if (!isFile(file)) return "The file '" + file.string() + "' does not exist.";
    }
    return "";
}

std::string DbfTools::isDbfServerPath(const std::string& folder, const std::string& dbName) {
    if (std::string e = isDbfIniPath(folder); !e.empty()) return e;
    // Nothing is written here: the DBF server program stays in the program's own folder, out of
    // reach of a folder the user names.
    if (std::string e = isDbfDataPath(folder, dbName); !e.empty()) return e;
    // Comes after isDbfDataPath has accepted the name and found the folder. liesInside needs
    // existing folders and would report a missing one as lying outside.
    const std::string database = getDbfDataPath(folder, dbName);
    if (!liesInside(database, folder))
        return "The DBF database folder '" + database + "' is not inside '" + folder + "'.";
    return "";
}

std::string DbfTools::checkDbfPackage(const std::string& /*dbName*/) {
    const std::string package = SessionService::dbfPackage();
    if (!SessionService::isDbDbf()) return package.empty() ? "" : TS::lArgs("2892^It is not a {0} database.", {package});
    // The checks of the package's folders and the imports come with the DBF bridge.
    return "";
}

// Both queries leave the query text and the filter empty, so they stand for all rows of their
// tables.
std::vector<DbfQuery> DbfTools::getInitQueries() {
    return {DbfQuery{.table = "jnl", .isClearTable = true}, DbfQuery{.table = "codes", .isClearTable = true}};
}

Result<std::vector<DbfQuery>> DbfTools::getSettingsQueries() {
    std::vector<int64_t> ids;
    // The order of the names fixes the places in ids used below: 0 is PARAM, 1 is CURRENCY and 2
    // is VAT.
    for (const char* name : {"PARAM", "CURRENCY", "VAT"}) {
        Result<int64_t> id = LookupTableLDAO::getTableIdSync(name, false);
        if (!id.ok()) return failure("DbfTools.getSettingsQueries: lookup table " + std::string(name) + ": " + id.error());
        ids.push_back(id.value());
    }
    // With the ids 3, 5 and 8 the filter reads (tableid=3 AND ("COMPANY_" $ vala1 OR vala1 =
    // "UBL_")) OR tableid=5 OR tableid=8. The inner parentheses hold the two name tests together,
    // so both apply to PARAM rows only.
    const std::string where = "(tableid=" + std::to_string(ids[0]) +
                              " AND (\"COMPANY_\" $ vala1 OR vala1 = \"UBL_\")) OR tableid=" + std::to_string(ids[1]) +
                              " OR tableid=" + std::to_string(ids[2]);
    return std::vector<DbfQuery>{DbfQuery{.table = "incodes", .where = where, .isClearTable = false}};
}

Result<DbfRecords> DbfTools::importDbf(const std::vector<DbfQuery>& /*queries*/) {
    // No DBF server program comes with this version yet, so nothing can be read from the DBF files.
    return failure("DBF: the DBF server program is not available: nothing imported.");
}

std::string DbfTools::iniBaseName(const std::string& packageName) { return DbfPackage::iniBaseName(packageName); }
std::string DbfTools::getDbfPackageName() { return DbfPackage::detect(); }
bool DbfTools::isDbfPackage() { return DbfPackage::isPackage(); }
std::string DbfTools::getDbfPackageDataPath() { return DbfPackage::dataPath(); }

std::vector<std::string> DbfTools::headlessArgumentErrors(const std::map<std::string, std::string>& args) {
    // Known arguments are reported first, in command line order. Unknown ones follow in the map's
    // alphabetical order.
    std::vector<std::string> errors = readArgumentErrors(args);
    for (const auto& [name, value] : args) {
        bool known = false;
        for (const HeadlessArgument& a : kHeadlessArguments) known = known || name == a.name;
        if (!known) errors.push_back("--" + name + " is not an argument of the headless sending");
    }
    return errors;
}

std::string DbfTools::headlessUsage() {
    std::string text = "neska";
    for (const HeadlessArgument& a : kHeadlessArguments) text += std::string(" --") + a.name + "=" + a.placeholder;
    text += "\n";
    // Pads the names to a common column of 12: "user" gets 8 blanks and "numberFrom" gets 2. A
    // name longer than 12 would wrap the unsigned subtraction, so keep new names within that width
    // or widen it.
    for (const HeadlessArgument& a : kHeadlessArguments)
        text += std::string("  --") + a.name + std::string(12 - std::string_view(a.name).size(), ' ') + a.expected +
                "\n";
    return text;
}

std::string DbfTools::sendDocsToPeppolWithoutUI(const std::map<std::string, std::string>& args) {
    // Checks only the arguments that are read here; the details are left to
    // headlessArgumentErrors, which a caller can ask separately.
    if (!readArgumentErrors(args).empty()) {
        const std::string error = "sendDocsToPeppolWithoutUI: missing parameters.";
        LogService::error(error);
        return error;
    }
    // at() throws for a missing name, so this may be used only after the check above and only with
    // names from the table.
    auto arg = [&](const char* name) { return StringTools::trim(args.at(name)); };
    const std::string jnl = arg("jnl");
    // The check has already accepted both numbers, so the fallback 0 is not reached.
    const int64_t first = toInteger(arg("numberFrom")).value_or(0);
    const int64_t last = toInteger(arg("numberTo")).value_or(0);
    LogService::info("sendDocsToPeppolWithoutUI: start sending documents from " + arg("folder") + " for user " +
                     arg("user") + ", journal " + jnl + ", numbers from " + std::to_string(first) + " to " +
                     std::to_string(last) + ".");
    auto failed = [](const std::string& text) {
        LogService::error(text);
        return text;
    };

    // Every number of the range must have its document before anything goes out.
    std::vector<Doc> candidates;
    // Both ends are included: 5 to 7 reads 5, 6 and 7. Any return from this loop happens before
    // the first sending.
    for (int64_t number = first; number <= last; ++number) {
        Result<std::optional<Doc>> doc = DocLDAO::getByJournalIdNumberSync(jnl, number);
        if (!doc.ok()) return failed("sendDocsToPeppolWithoutUI: document " + jnl + " " + std::to_string(number) +
                                     " cannot be read: " + doc.error());
        if (!doc.value())
            return failed("sendDocsToPeppolWithoutUI: no document " + jnl + " " + std::to_string(number) +
                          ": nothing sent.");
        // A document that is not meant for Peppol is skipped without an error, though it must
        // exist like the others.
        if (!DocXDAO::isToSendToPeppolWithoutDate(*doc.value())) continue;
        Result<std::optional<Action>> action = ActionLDAO::getLastPeppolActionByDocSync(*doc.value());
        if (!action.ok())
            return failed("sendDocsToPeppolWithoutUI: the Peppol action of document " + jnl + " " +
                          std::to_string(number) + " cannot be read: " + action.error() + ": nothing sent.");
        // A document with an earlier action goes out again only if that action was rejected; any
        // other status leaves it alone, which avoids sending it twice. Without an action it was
        // never sent and is due.
        if (action.value() && !AccessPointHooks::isTechnicalStatusRejected(action.value()->peppolTechnicalStatus()))
            continue;
        candidates.push_back(std::move(*doc.value()));
    }

    std::vector<std::string> notSent;
    for (Doc& doc : candidates) {
        // A failure is logged and remembered, and the loop goes on, so one refused document does
        // not hold back the rest.
        const std::string result = AccessPointHooks::sendDoc(doc, false);
        if (result.empty()) continue;
        LogService::error("sendDocsToPeppolWithoutUI: sending document " + jnl + " " + std::to_string(doc.number) +
                          " failed: " + result);
        notSent.push_back(jnl + " " + std::to_string(doc.number));
    }
    // The access point's time to take the documents in before their statuses are asked.
    Pause::forMs(10000);
    for (Doc& doc : candidates) {
        // A failed status check does not change the result, which speaks only of the sending.
        if (std::string e = ActionLDAO::updatePeppolStatus(doc); !e.empty())
            LogService::error("sendDocsToPeppolWithoutUI: updating Peppol status for document " + jnl + " " +
                              std::to_string(doc.number) + " failed: " + e);
    }
    if (std::string e = writeAllInDbf(); !e.empty()) LogService::error("sendDocsToPeppolWithoutUI: DBF write failed: " + e);

    if (notSent.empty()) return "";
    std::string list;
    for (const std::string& name : notSent) list += (list.empty() ? "" : ", ") + name;
    // With one failure among three due documents of journal V the text ends "1 of 3 documents not
    // sent: V 12." The total counts the due documents, not the whole number range.
    return "sendDocsToPeppolWithoutUI: " + std::to_string(notSent.size()) + " of " + std::to_string(candidates.size()) +
           " documents not sent: " + list + ".";
}

std::string DbfTools::getPdfFromDbf(const Doc& /*doc*/) { return ""; }

std::vector<Attachment> DbfTools::getDocAttachmentsToSend(const Doc& /*doc*/) { return {}; }

}  // namespace neska
