/*
 * Lists, copies and deletes the files of one folder pair that lives both on an Azure file share
 * and under the same relative path in the documents folder. Listings give names led by the pair;
 * the transfers and deletes take such a name back and first pass it through relativeName, which
 * cuts off the pair or refuses the name before any path is built. The share is walked directory by
 * directory and page by page, and credentials must be loaded before the first address is made.
 * Functions that return a plain string report success as an empty text and failure as a message.
 */
#include "logic/file_sync/file_sync.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <system_error>

#include <pugixml.hpp>

#include "base/services/file_tools.h"
#include "base/services/http_client.h"
#include "base/services/log_service.h"
#include "base/services/network_guard.h"
#include "base/services/translation_service.h"
#include "base/tools/string_tools.h"
#include "logic/file_sync/azure_sync.h"

namespace neska {

namespace {

namespace fs = std::filesystem;

// "" when the share's credentials are there, else why not.
std::string fileSyncCredentials() {
    // A failed load must never answer an empty text, since the caller reads that as success; so an
    // empty message is replaced by the fixed one.
    if (AzureSync::loadCredentials()) return "";
    const std::string e = AzureSync::errorMessage();
    return e.empty() ? std::string(AzureSync::kNotAvailable) : e;
}

std::string fileSyncPrefix(const std::string& folder1, const std::string& folder2) {
    // The closing "/" matters to the prefix test in relativeName: "A/B/" does not match
    // "A/BC/x.pdf".
    return folder1 + "/" + folder2 + "/";
}

bool fileSyncHasDoctype(const std::string& body) {
    // The body is raised to upper case so that the keyword is found in whatever case it is
    // written.
    return StringTools::toUpper(body).find("<!DOCTYPE") != std::string::npos;
}

// One directory of the share, every page of its listing: its files and its sub-directories.
Result<std::pair<std::vector<FileSyncEntry>, std::vector<std::string>>> fileSyncListOne(
    const std::string& folder1, const std::string& folder2, const std::string& below) {
    // `below` is empty for the folder pair itself, otherwise it starts with "/" and has no closing
    // one, such as "/sub/deep". The joins here and the substr(1) further down rely on that form.
    const std::string token = FileSync::getToken();
    const std::string dirUrl = FileSync::topUrl() + "/" + AzureSync::encodePath(folder1 + "/" + folder2 + below);
    std::vector<FileSyncEntry> files;
    std::vector<std::string> dirs;
    std::string marker;
    for (;;) {
        std::string url = dirUrl + "?restype=directory&comp=list&include=Timestamps";
        // The first request has no marker. Later ones send back what the previous page gave,
        // percent-encoded because it goes into a query string.
        if (!marker.empty()) url += "&marker=" + AzureSync::percentEncode(marker);
        // The token is appended as it stands, so it must already be in query form and have no
        // leading "?" or "&".
        if (!token.empty()) url += "&" + token;
        HttpResponse r;
        try {
            r = HttpClient::get(url, {{"x-ms-version", AzureSync::kVersion}});
        } catch (const std::exception& e) {
            // The request's address carries the token, so the text goes through cleanErrorMessage
            // before it leaves.
            return failure(AzureSync::cleanErrorMessage(
                TS::lArgs("3313^Failed to list files from Cloud: {0}", {std::string(e.what())})));
        }
        // Only a 404 for the first page of the pair itself means "not there yet". A 404 for a
        // deeper directory, say one removed after its parent was listed, falls through to the
        // error below.
        if (r.statusCode == 404 && below.empty() && marker.empty()) {
            // A folder pair the share does not have yet: made, and empty.
            const std::string e = AzureSync::createDirectories(AzureSync::encodePath(folder1 + "/" + folder2));
            if (!e.empty()) return failure(e);
            return std::make_pair(files, dirs);
        }
        if (r.statusCode != 200) {
            return failure(AzureSync::cleanErrorMessage(TS::lArgs("3314^Failed to list files from Cloud: {0} {1}",
                                                                  {static_cast<int64_t>(r.statusCode), r.bodyText()})));
        }
        // Tested before the parser sees the body, so a document type is refused whatever the
        // parser would do with it.
        if (fileSyncHasDoctype(r.body)) return failure(TS::l("3332^The share's listing holds a DOCTYPE: refused."));
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_buffer(r.body.data(), r.body.size(), pugi::parse_default);
        if (!parsed) {
            return failure(TS::lArgs("3331^The share's listing cannot be read: {0}", {std::string(parsed.description())}));
        }
        // pugixml answers missing nodes with null nodes, which have no children and empty text. A
        // well-formed body without these elements therefore lists nothing and ends the loop.
        const pugi::xml_node root = doc.child("EnumerationResults");
        for (const pugi::xml_node entry : root.child("Entries").children()) {
            const std::string name = entry.child("Name").text().as_string();
            // A listed name becomes a local path: only a plain name is taken.
            if (!FileTools::isPlainName(name) || name.find(':') != std::string::npos) {
                // A refused entry is logged and skipped; the rest of the page is still taken. A
                // refused directory is not walked either.
                LogService::warning("FileSync.listFilesCloud: the name '" + name + "' is refused");
                continue;
            }
            if (std::string(entry.name()) == "File") {
                FileSyncEntry f;
                // With the pair "A" and "B", below "/sub" and the name "x.pdf", substr(1) gives
                // "sub" and the result is "A/B/sub/x.pdf", the same form that listFilesLocal
                // builds.
                f.name = fileSyncPrefix(folder1, folder2) + (below.empty() ? "" : below.substr(1) + "/") + name;
                const pugi::xml_node props = entry.child("Properties");
                // A missing or unreadable date leaves lastModified without a value, and a missing
                // length counts as 0; neither drops the file.
                f.lastModified = FileSync::parseHttpDate(props.child("Last-Modified").text().as_string());
                f.size = props.child("Content-Length").text().as_llong(0);
                files.push_back(std::move(f));
            } else if (std::string(entry.name()) == "Directory") {
                // Only collected here; fileSyncListInto goes down into it once all pages of this
                // directory are read.
                dirs.push_back(name);
            }
        }
        marker = root.child("NextMarker").text().as_string();
        if (marker.empty()) break;
    }
    return std::make_pair(std::move(files), std::move(dirs));
}

Result<bool> fileSyncListInto(const std::string& folder1, const std::string& folder2, const std::string& below,
                              std::vector<FileSyncEntry>& out) {
    // Depth first: the files of a directory are appended before those of its sub-directories. On
    // failure `out` keeps what was added so far, so a caller must drop it.
    auto one = fileSyncListOne(folder1, folder2, below);
    if (!one.ok()) return failure(one.error());
    auto [files, dirs] = std::move(one).value();
    for (FileSyncEntry& f : files) out.push_back(std::move(f));
    for (const std::string& d : dirs) {
        // Adding "/" before the name keeps the leading slash that fileSyncListOne expects: ""
        // becomes "/sub", then "/sub/deep".
        auto sub = fileSyncListInto(folder1, folder2, below + "/" + d, out);
        if (!sub.ok()) return sub;
    }
    return true;
}

DateTime fileSyncFileTime(const fs::path& p) {
    std::error_code ec;
    const auto t = fs::last_write_time(p, ec);
    // An unreadable time gives a default DateTime, not a missing one, and the listing goes on.
    if (ec) return DateTime();
    // The file clock may count from another epoch than the system clock. Without this conversion
    // the microseconds would not be counted from 1970, as fromEpochMicros needs.
    const auto system = std::chrono::file_clock::to_sys(t);
    const int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(system.time_since_epoch()).count();
    return DateTime::fromEpochMicros(micros);
}

}  // namespace

std::string FileSync::topUrl() { return AzureSync::shareUrl(); }

// Blanks around the token would end up in the request address, so they are trimmed off; an
// all-blank token counts as none.
std::string FileSync::getToken() { return StringTools::trim(AzureSync::token()); }

std::string FileSync::appDir() { return FileTools::getDocumentsDir().string(); }

std::optional<std::string> FileSync::relativeName(const std::string& folder1, const std::string& folder2,
                                                  const std::string& name) {
    // The pair is checked as well as the name, because both folders become parts of a local path.
    if (!FileTools::isPlainName(folder1) || !FileTools::isPlainName(folder2)) return std::nullopt;
    const std::string prefix = fileSyncPrefix(folder1, folder2);
    // rfind with position 0 can match only at the start, so this is a "starts with" test.
    if (name.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string rel = name.substr(prefix.size());
    // For the pair "NESKA_01" and "ACME", "NESKA_01/ACME/sub/a.pdf" gives "sub/a.pdf", while
    // "NESKA_01/ACME/" leaves nothing and is refused. Backslash and colon are refused because some
    // platforms read them as a separator or a drive.
    if (rel.empty() || rel.find('\\') != std::string::npos || rel.find(':') != std::string::npos) return std::nullopt;
    for (const std::string& part : StringTools::split(rel, "/")) {
        if (!FileTools::isPlainName(part)) return std::nullopt;
    }
    return rel;
}

std::optional<DateTime> FileSync::parseHttpDate(const std::string& text) {
    // "Tue, 05 Mar 2024 13:30:00 GMT"
    static const std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The sample above splits into six parts: weekday, day, month, year, time and zone. The
    // weekday is not compared with the date.
    const std::vector<std::string> parts = StringTools::split(StringTools::trim(text), " ");
    if (parts.size() != 6 || parts[5] != "GMT") return std::nullopt;
    int month = 0;
    // "Mar" is found at index 2 and gives month 3. An unknown name leaves 0, which is refused
    // below; the comparison minds upper and lower case.
    for (size_t i = 0; i < months.size(); ++i)
        if (parts[2] == months[i]) month = static_cast<int>(i) + 1;
    const std::vector<std::string> hms = StringTools::split(parts[4], ":");
    if (month == 0 || hms.size() != 3) return std::nullopt;
    auto number = [](const std::string& s, int& out) {
        // At most four digits, so the value stays below 10000 and cannot overflow. Signs and
        // blanks are refused as well.
        if (s.empty() || s.size() > 4) return false;
        out = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    int day = 0, year = 0, h = 0, m = 0, sec = 0;
    if (!number(parts[1], day) || !number(parts[3], year) || !number(hms[0], h) || !number(hms[1], m) ||
        !number(hms[2], sec))
        return std::nullopt;
    // Only the day needs a lower bound, as number() takes digits alone and cannot give a negative
    // value. A second of 60 is let through for leap seconds.
    if (day < 1 || day > 31 || h > 23 || m > 59 || sec > 60) return std::nullopt;
    return DateTime::utc(year, month, day, h, m, sec).toLocal();
}

Result<std::vector<FileSyncEntry>> FileSync::listFilesCloud(const std::string& folder1, const std::string& folder2) {
    NetworkGuard::enter("FileSync", "listFilesCloud");
    if (!FileTools::isPlainName(folder1) || !FileTools::isPlainName(folder2))
        return failure(TS::l("3327^The folder names are not plain names."));
    // Must come before the walk: the listing builds its addresses from the share address and token
    // that this loads.
    if (std::string e = fileSyncCredentials(); !e.empty()) return failure(e);
    std::vector<FileSyncEntry> out;
    auto listed = fileSyncListInto(folder1, folder2, "", out);
    // One directory that fails fails the whole listing, so a caller never takes a partial list for
    // a full one.
    if (!listed.ok()) return failure(listed.error());
    return out;
}

Result<std::vector<FileSyncEntry>> FileSync::listFilesLocal(const std::string& folder1, const std::string& folder2) {
    if (!FileTools::isPlainName(folder1) || !FileTools::isPlainName(folder2))
        return failure(TS::l("3327^The folder names are not plain names."));
    const fs::path root = fs::path(appDir());
    const fs::path folder = root / folder1 / folder2;
    std::error_code ec;
    std::vector<FileSyncEntry> out;
    // A missing folder is made and answers an empty list, the counterpart of what the cloud
    // listing does with a 404.
    if (!fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) return failure(ec.message());
        return out;
    }
    // increment(ec) is used instead of ++ so that a failing step ends the loop with an error code
    // and does not throw.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // is_regular_file follows links, so a link to a file passes the first test; the second one
        // drops it.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        FileSyncEntry f;
        f.fullPath = it->path().string();
        // Relative to the documents folder, not to the pair, so the name begins with the pair and
        // equals the share's name for the same file. generic_string gives "/" on every platform.
        f.name = it->path().lexically_relative(root).generic_string();
        f.lastModified = fileSyncFileTime(it->path());
        f.size = static_cast<int64_t>(it->file_size(ec));
        out.push_back(std::move(f));
    }
    if (ec) return failure(ec.message());
    return out;
}

Result<std::string> FileSync::downloadFile(const std::string& folder1, const std::string& name,
                                           const std::string& folder2) {
    // The name comes before folder2 here, unlike in the other methods. All three are strings, so
    // the compiler does not notice swapped arguments.
    const std::optional<std::string> rel = relativeName(folder1, folder2, name);
    if (!rel) return failure(TS::lArgs("3329^The name '{0}' leaves its folder: refused.", {name}));
    const fs::path target = fs::path(appDir()) / folder1 / folder2 / fs::path(*rel);
    std::error_code ec;
    // The name may lie in sub-directories that exist only on the share so far, so they are made
    // before the file is written.
    fs::create_directories(target.parent_path(), ec);
    if (ec) return failure(ec.message());
    if (std::string e = AzureSync::downloadFile(folder1, *rel, target.string(), folder2); !e.empty()) return failure(e);
    return target.string();
}

std::string FileSync::uploadFile(const std::string& folder1, const std::string& folder2, const std::string& name) {
    const std::optional<std::string> rel = relativeName(folder1, folder2, name);
    if (!rel) return TS::lArgs("3329^The name '{0}' leaves its folder: refused.", {name});
    const fs::path source = fs::path(appDir()) / folder1 / folder2 / fs::path(*rel);
    std::error_code ec;
    // A missing file, a directory and a path that cannot be examined all give this same message.
    if (!fs::is_regular_file(source, ec)) return TS::l("3315^Local file not found.");
    // A missing directory is made by the upload when the share says so.
    return AzureSync::uploadFile(folder1, *rel, source.string(), folder2);
}

std::string FileSync::deleteFileCloud(const std::string& folder1, const std::string& folder2,
                                      const std::string& name) {
    const std::optional<std::string> rel = relativeName(folder1, folder2, name);
    if (!rel) return TS::lArgs("3329^The name '{0}' leaves its folder: refused.", {name});
    // Touches the share only; a local copy stays until deleteFileLocal is called.
    return AzureSync::deleteFileCloud(folder1, *rel, folder2);
}

std::string FileSync::deleteFileLocal(const std::string& folder1, const std::string& folder2,
                                      const std::string& name) {
    const std::optional<std::string> rel = relativeName(folder1, folder2, name);
    if (!rel) return TS::lArgs("3329^The name '{0}' leaves its folder: refused.", {name});
    const fs::path file = fs::path(appDir()) / folder1 / folder2 / fs::path(*rel);
    std::error_code ec;
    // fs::remove would also take a link or an empty directory, so both are turned away first.
    if (fs::is_symlink(file, ec) || fs::is_directory(file, ec)) return TS::l("3320^Only a file is deleted.");
    // remove sets no error for a file that does not exist, so deleting twice gives an empty text
    // both times.
    fs::remove(file, ec);
    return ec ? ec.message() : std::string();
}

std::string FileSync::uploadAll(const std::string& folder1, const std::string& folder2) {
    auto local = listFilesLocal(folder1, folder2);
    if (!local.ok()) return local.error();
    for (const FileSyncEntry& f : local.value()) {
        // The listed names already start with the pair, which is what uploadFile needs. Files sent
        // before a failure stay on the share; nothing is taken back.
        if (std::string e = uploadFile(folder1, folder2, f.name); !e.empty()) return e;
    }
    return "";
}

}  // namespace neska
