// What the bridge finds for the documents it imported: journal number ranges, the package's
// attachments and the PDF the package printed.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "base/services/file_tools.h"
#include "base/services/folder_hooks.h"
#include "base/tools/date_time.h"
#include "base/tools/string_tools.h"
#include "model/om_api/doc.h"
#include "model/om_api/journal.h"
#include "model/om_api/record_json.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/journal_ldao.h"

namespace neska {

namespace fs = std::filesystem;

namespace {

// Filled by readDocAttachmentsToSend and used by getDocAttachmentsToSend, which must therefore run
// later on the same thread; another thread sees its own, separate rows.
thread_local DbfRows tDbfDocAttachments;
// No value means that the folder has not been determined yet on this thread.
thread_local std::optional<std::string> tDbfPdfDir;

// Longer text is returned whole, not cut, and the same test keeps width - length from wrapping.
// "CI" to width 8 gets six blanks behind it.
std::string dbfHelpersPadRight(const std::string& text, size_t width) {
    const auto length = static_cast<size_t>(StringTools::length(text));
    return length >= width ? text : text + std::string(width - length, ' ');
}

std::string dbfHelpersPadLeft(const std::string& text, size_t width) {
    const auto length = static_cast<size_t>(StringTools::length(text));
    return length >= width ? text : std::string(width - length, ' ') + text;
}

// Changes ASCII letters only and depends on no locale, so the bytes of other UTF-8 characters stay
// as they are.
std::string dbfHelpersLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Rows without a text "jnl" or a whole number in the column are skipped, so a null or a fraction
// leaves no entry. If a journal appears twice, the later row wins.
std::map<std::string, int64_t> dbfHelpersNumberMap(const DbfRows& rows, const char* column) {
    std::map<std::string, int64_t> out;
    for (const Json& row : rows) {
        auto jnl = row.find("jnl");
        auto n = row.find(column);
        if (jnl == row.end() || !jnl->is_string() || n == row.end() || !n->is_number_integer()) continue;
        out[jnl->get<std::string>()] = n->get<int64_t>();
    }
    return out;
}

}  // namespace

// Pads with zeros to a fixed form: 5 March 2024 gives {^2024/03/05}.
std::string formatDbfDate(const DateTime& date) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "{^%04d/%02d/%02d}", date.year(), date.month(), date.day());
    return buf;
}

// A journal without documents has no entry in the map, so a caller must allow for a missing key
// instead of counting on 0.
std::map<std::string, int64_t> DbfTools::getJnlMaxNumber() {
    const std::string ph = "\"" + getDbfPath("dochead") + "\"";
    return dbfHelpersNumberMap(queryDbf("dochead", "SELECT jnl, MAX(number) AS max_number FROM " + ph + " GROUP BY jnl"),
                               "max_number");
}

// A journal with booking company C1 reads "C1_COMPANY_PEPPOL_START_DATE"; without a company, or
// when the journal cannot be read, the general key is used.
std::string DbfTools::getFilterPeppolStartDate(const std::string& journalId) {
    Result<std::optional<Journal>> journal = JournalLDAO::getByJournalIdSync(journalId);
    const std::string company =
        journal.ok() && journal.value() ? StringTools::trim(journal.value()->bookingCompany) : std::string();
    const std::string key = company.empty() ? "COMPANY_PEPPOL_START_DATE" : company + "_COMPANY_PEPPOL_START_DATE";
    const DynValue start = FolderHooks::setting(key);
    // If the setting is not a date, the current day is the start, so older documents do not match.
    return "date >= " + formatDbfDate(start.isDateTime() ? start.asDateTime() : DateTime::now());
}

// Each journal can have its own start date, so one query joins a pair of journal and date
// conditions per journal with OR. If the journals cannot be read or there are none, the map is
// empty.
std::map<std::string, int64_t> DbfTools::getJnlMinNumberForPeppol() {
    Result<std::vector<Journal>> journals = JournalLDAO::getJournalsOfTypes({"CI", "CC"});
    if (!journals.ok() || journals.value().empty()) return {};
    std::string conditions;
    for (const Journal& j : journals.value()) {
        // An id that cannot stand between quotes in a query is left out.
        if (!isJournalIdOk(j.journalId)) continue;
        // The id is padded to 8 because == compares the whole width. The brackets hold each date
        // to its own journal among the ORs.
        conditions += (conditions.empty() ? "" : " OR ") + std::string("(jnl==PADR(\"") + j.journalId + "\",8) AND " +
                      getFilterPeppolStartDate(j.journalId) + ")";
    }
    // When every id was left out, the query would have a WHERE without a condition.
    if (conditions.empty()) return {};
    const std::string ph = "\"" + getDbfPath("dochead") + "\"";
    return dbfHelpersNumberMap(
        queryDbf("dochead", "SELECT jnl, MIN(number) AS min_number FROM " + ph + " WHERE " + conditions + " GROUP BY jnl"),
        "min_number");
}

// For journal VF the setting is "UBL_VF_LAYOUT". It may be held as a whole number, a fraction or
// text; a fraction loses its decimals (2.9 gives 2), and anything unusable gives layout 1.
int64_t DbfTools::getPeppolLayout(const std::string& journalId) {
    const DynValue v = FolderHooks::settingIsolate("UBL_" + journalId + "_LAYOUT", DynValue(int64_t{1}));
    if (v.isInt()) return v.asInt();
    if (v.isDouble()) return static_cast<int64_t>(v.asDouble());
    if (v.isString()) {
        const std::string t = StringTools::trim(v.asString());
        int64_t n = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
        // The whole text must be a number: "2" gives 2, but "2a" stops early and falls through to
        // 1.
        if (ec == std::errc() && p == t.data() + t.size()) return n;
    }
    return 1;
}

// Journal to the left and number to the right, each in 8 places: VF and 123 give "VF", eleven
// blanks and "123". The attachment query compares this text exactly, so the padding is part of the
// key.
std::string DbfTools::getKeyDocAttachment(const Doc& doc) {
    return dbfHelpersPadRight(doc.journalId, 8) + dbfHelpersPadLeft(std::to_string(doc.number), 8);
}

// The layout is padded on the right, unlike the document number: VF with layout 1 gives "VF", six
// blanks, "1" and seven blanks.
std::string DbfTools::getKeyJnlAttachment(const std::string& journalId) {
    return dbfHelpersPadRight(journalId, 8) + dbfHelpersPadRight(std::to_string(getPeppolLayout(journalId)), 8);
}

// A colon anywhere rules a path out, which covers "C:\x" and also "C:x". Network paths are tested
// by their first two characters, so the answer does not rest on the platform's own idea of an
// absolute path.
bool DbfTools::isRelativePath(const std::string& path) {
    return path.find(':') == std::string::npos && !StringTools::startsWith(path, "\\\\") &&
           !StringTools::startsWith(path, "//") && !fs::path(path).is_absolute();
}

// Replaces this thread's rows for getDocAttachmentsToSend. With a document it reads only the rows
// of that document and of its journal and layout; with null it reads those of all documents and
// journals, so one read can serve many documents.
void DbfTools::readDocAttachmentsToSend(const Doc* doc) {
    if (!isDbfPackage()) return;
    std::string a = "table==\"" + dbfHelpersPadRight("DOCHEAD", 8) + "\"";
    std::string b = "table==\"" + dbfHelpersPadRight("JNL", 8) + "\"";
    if (doc) {
        // A key that could not stand between double quotes reads nothing.
        const std::string docKey = getKeyDocAttachment(*doc);
        const std::string jnlKey = getKeyJnlAttachment(doc->journalId);
        if (docKey.find('"') != std::string::npos || jnlKey.find('"') != std::string::npos) {
            // Clearing keeps the rows of an earlier document from being taken for this one's.
            tDbfDocAttachments.clear();
            return;
        }
        a += " AND key==\"" + docKey + "\"";
        b += " AND key==\"" + jnlKey + "\"";
    }
    const std::string pa = "\"" + getDbfPath("attach") + "\"";
    tDbfDocAttachments = queryDbf("attach", "SELECT table,key,path,lib FROM " + pa +
                                                " WHERE join AND type=\"COMMON\" AND ((" + a + ") OR (" + b + "))");
}

// The reference shows this thread's live rows, so its contents change with the next read or reset.
const DbfRows& DbfTools::docAttachments() { return tDbfDocAttachments; }

std::vector<Attachment> DbfTools::getDocAttachmentsToSend(const Doc& doc) {
    if (!isDbfPackage() || tDbfDocAttachments.empty()) return {};
    // Only the outer blanks go; those between journal and number stay, so the row keys must come
    // without padding at the ends.
    const std::string k1 = StringTools::trim(getKeyDocAttachment(doc));
    const std::string k2 = StringTools::trim(getKeyJnlAttachment(doc.journalId));
    const std::string data = getDbfPathData();
    const fs::path attachFolder = fs::path(data) / "ATTACH";
    std::vector<Attachment> out;
    // Taken by reference because a resolved path is written back into the thread's rows, so a
    // later call finds the joined path there.
    for (Json& row : tDbfDocAttachments) {
        auto text = [&](const char* key) {
            auto it = row.find(key);
            return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        const std::string table = text("table");
        const std::string key = text("key");
        const std::string path = text("path");
        if (path.empty()) continue;
        if (!((table == "DOCHEAD" && key == k1) || (table == "JNL" && key == k2))) continue;
        std::error_code ec;
        if (!fs::exists(path, ec) && isRelativePath(path)) {
            // A relative path names a file of the package's attachment folder, and must stay there.
            fs::path joined = (attachFolder / path).lexically_normal();
            // Compares path texts after folding "..": "sub/../a.pdf" becomes "a.pdf" and passes,
            // while "../a.pdf" starts with ".." and the row is skipped.
            const fs::path rel = joined.lexically_relative(attachFolder.lexically_normal());
            if (rel.empty() || *rel.begin() == "..") continue;
            row["path"] = joined.string();
        }
        try {
            out.push_back(fromJson<Attachment>(row));
        } catch (const std::exception&) {
            // A row that cannot be converted is left out, and the remaining ones still go through.
            continue;
        }
    }
    return out;
}

// The ini value for this database comes first, then a folder beside the data. The result is kept
// for the thread, so a changed ini value is not seen until resetState.
std::string DbfTools::getPdfDir() {
    if (tDbfPdfDir) return *tDbfPdfDir;
    std::string dir = getDbfIniValue(getDbName() + ":PdfPath");
    if (dir.empty()) {
        const std::string database = getDbfDirPath();
        // Returns without storing, so the next call tries again.
        if (database.empty()) return "";
        // No separator is added, so the directory path must already end with one.
        dir = database + "PDF";
    }
    tDbfPdfDir = dir;
    return dir;
}

std::string DbfTools::getPdfFromDbf(const Doc& doc) {
    if (!isDbfPackage()) return "";
    const std::string dir = getPdfDir();
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return "";
    // For journal VF, number 123 and layout 1 the prefix is "vf 123 (1)". The blank and bracket
    // after the number keep 1234 from matching, and the closing bracket keeps out layout 12.
    const std::string prefix = dbfHelpersLower(StringTools::trim(doc.journalId) + " " + std::to_string(doc.number) +
                                               " (" + std::to_string(getPeppolLayout(doc.journalId)) + ")");
    // Matches endings such as "r2.pdf". Lower case is enough, as the names are lowered before the
    // test.
    static const std::regex revision(R"(r\d+\.pdf$)");
    std::vector<std::pair<std::string, fs::path>> matches;  // lower-case name, path
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // Has its own error variable, so one unreadable entry is skipped without ending the loop,
        // which stops on ec.
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = dbfHelpersLower(it->path().filename().string());
        if (StringTools::startsWith(name, prefix) && StringTools::endsWith(name, ".pdf")) matches.emplace_back(name, it->path());
    }
    // A listing that broke off gives no file at all rather than a choice from an incomplete list.
    if (ec || matches.empty()) return "";
    std::vector<std::pair<std::string, fs::path>> revisions;
    for (const auto& m : matches)
        if (std::regex_search(m.first, revision)) revisions.push_back(m);
    if (!revisions.empty())
        return std::max_element(revisions.begin(), revisions.end())->second.string();
    // Without a revision the first name in text order is taken, so the answer does not depend on
    // the order in which the directory lists its files.
    return std::min_element(matches.begin(), matches.end())->second.string();
}

// Reaches only the calling thread's copies; other threads keep their rows and folder.
void DbfTools::resetState() {
    tDbfDocAttachments.clear();
    tDbfPdfDir.reset();
}

}  // namespace neska
