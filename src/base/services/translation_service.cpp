#include "base/services/translation_service.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "base/services/file_tools.h"
#include "base/services/folder_hooks.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace {

constexpr std::string_view kComment = "\xC2\xA8";  // U+00A8 DIAERESIS
constexpr std::string_view kSeparatorMarker = "<separator>";

// Texts by number. Kept sparse, so that one stray large number in a file costs one entry,
// not a list of that length; `length` is what the list's length would be.
struct Translations {
    std::unordered_map<int64_t, std::string> texts;
    size_t length = 0;

    void clear() {
        texts.clear();
        length = 0;
    }
};

thread_local Translations translations;
thread_local std::string loadedLanguageCode = "E";
// The lists of languages other than the loaded one that a printout asked for, by code; dropped
// whenever the loaded language is set.
thread_local std::unordered_map<std::string, Translations> otherLanguages;

std::string_view cutComment(std::string_view text) {
    size_t c = text.find(kComment);
    if (c != std::string_view::npos) return text.substr(0, c);
    size_t s = text.find(kSeparatorMarker);
    if (s != std::string_view::npos) return text.substr(0, s);
    return text;
}

// A whole decimal integer, with an optional sign and surrounding blanks.
std::optional<int64_t> parseInteger(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

void readLines(const std::string& content, Translations& translations) {
    for (const std::string& raw : StringTools::split(content, "\n")) {
        std::string line = StringTools::trim(raw);
        size_t comma = line.find(',');
        size_t marker = line.find(kSeparatorMarker);
        if (comma == std::string::npos || marker == std::string::npos || comma == 0 || marker < comma) continue;
        std::optional<int64_t> number = parseInteger(std::string_view(line).substr(0, comma));
        if (!number || *number < 1) continue;
        std::string text = StringTools::replaceAll(line.substr(comma + 1, marker - comma - 1), "\\n", "\n");
        translations.texts[*number] = std::move(text);
        translations.length = std::max(translations.length, static_cast<size_t>(*number) + 1);
    }
}

// Writes the copy beside itself and puts it in place whole, so that a worker reading the copy (this
// program's or another one's on the same folder) never reads half of it.
std::string saveCopy(const std::string& content, const std::string& path) {
    const std::string part = path + ".part" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    std::string err = FileTools::stringToFile(content, part);
    if (err.empty()) {
        std::error_code ec;
        std::filesystem::rename(part, path, ec);
        if (ec) err = ec.message();
    }
    if (!err.empty()) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
    }
    return err;
}

std::string loadLanguage(const std::string& code, bool fromIsolate) {
    if (std::string_view("FN").find(code) == std::string_view::npos) {
        translations.clear();
        return "E";
    }
    try {
        translations.clear();
        std::string path = FileTools::getRootPathSlashSync() + code + ".txt";
        std::string content;
        if (fromIsolate) {
            LogService::debugPrint("Reading file " + path + " in isolate");
            auto [text, err] = FileTools::fileToString(path);
            if (!err.empty()) {
                LogService::error("Error loading  translations from file " + path + ": " + err);
                return "E";
            }
            content = std::move(text);
        } else {
            std::string resource = (std::filesystem::path(Assets::assetsDir()) / (code + ".txt")).string();
            auto [text, err] = FileTools::fileToString(resource);
            if (!err.empty()) throw std::runtime_error(err);
            content = std::move(text);
            // Workers read the copy in the root folder: it follows the program's asset, so that a
            // copy left by an older version (fewer or older texts) does not keep the workers on it.
            if (!FileTools::fileExists(path) || FileTools::fileToString(path).first != content) {
                std::string saveErr = saveCopy(content, path);
                if (!saveErr.empty()) LogService::error("Error saving  translations to file " + path + ": " + saveErr);
            }
        }
        readLines(content, translations);
        LogService::debugPrint("Loaded " + std::to_string(translations.length) + " translations");
        return code;
    } catch (const std::exception& e) {
        LogService::error(std::string("Error loading  translations: ") + e.what() + "\n#0 TS::setLanguage(" + code + ")");
        translations.clear();
        return "E";
    }
}

// The list of "F" or "N" beside the loaded one: the program's asset, else the copy in the root
// folder (a worker may have no asset folder). Nothing read is an empty list: English.
const Translations& otherLanguage(const std::string& code) {
    auto kept = otherLanguages.find(code);
    if (kept != otherLanguages.end()) return kept->second;
    Translations& list = otherLanguages[code];
    try {
        auto read = FileTools::fileToString((std::filesystem::path(Assets::assetsDir()) / (code + ".txt")).string());
        if (!read.second.empty()) read = FileTools::fileToString(FileTools::getRootPathSlashSync() + code + ".txt");
        if (!read.second.empty()) LogService::error("Error loading  translations of " + code + ": " + read.second);
        else readLines(read.first, list);
    } catch (const std::exception& e) {
        LogService::error(std::string("Error loading  translations of ") + code + ": " + e.what());
        list.clear();
    }
    return list;
}

// The text of a numbered literal in that list, else its English text.
std::string translated(std::string_view literal, const Translations& list) {
    size_t caret = literal.find('^');
    if (caret == std::string_view::npos) return std::string(cutComment(literal));
    std::optional<int64_t> key = parseInteger(literal.substr(0, caret));
    if (key && *key > 0 && static_cast<size_t>(*key) < list.length) {
        auto it = list.texts.find(*key);
        if (it != list.texts.end() && !it->second.empty()) return std::string(cutComment(it->second));
    }
    std::string_view english = cutComment(literal);
    size_t c = english.find('^');
    return std::string(c == std::string_view::npos ? english : english.substr(c + 1));
}

// The folder's date pattern; without an open folder the default, so that no read is attempted.
std::string datePattern() {
    if (!FolderHooks::installed() || !FolderHooks::isOpen()) return TS::kFormatDateDefault;
    const DynValue v = FolderHooks::setting("FORMAT_DATE");
    return v.isString() && !v.asString().empty() ? v.asString() : TS::kFormatDateDefault;
}

std::string valueText(const DynValue& v) {
    if (v.isNull()) return "null";
    if (v.isDateTime()) return v.asDateTime().format(datePattern());
    if (v.isDouble()) return NumericTools::formatFixed(v.asDouble(), 2);
    if (v.isString()) return v.asString();
    if (v.isBool()) return v.asBool() ? "true" : "false";
    return std::to_string(v.asInt());
}

struct Label3 {
    const char* key;
    const char* e;
    const char* f;
    const char* n;
};

constexpr Label3 kLabels[] = {
    {"date", "Date", "Date", "Datum"},
    {"dueDate", "Due date", "Date d'\xC3\xA9" "ch\xC3\xA9" "ance", "Vervaldag"},
    {"customer", "Customer", "Client", "Klant"},
    {"vatNumber", "VAT number", "Num\xC3\xA9ro TVA", "BTW nummer"},
    {"number", "Number", "Num\xC3\xA9ro", "Nummer"},
    {"vatNr", "VAT Nr.", "N\xC2\xB0 TVA", "BTW Nr."},
    {"description", "Description", "Description", "Omschrijving"},
    {"reference", "Reference", "R\xC3\xA9" "f\xC3\xA9rence", "Referentie"},
    {"item", "Item", "Article", "Artikel"},
    {"quantity", "Quantity", "Quantit\xC3\xA9", "Hoovelheid"},
    {"qty", "Qty", "Qt.", "Hv."},
    {"unitPrice", "Unit price", "Prix unitaire", "Eenheid prijs"},
    {"up", "U.P.", "P.U.", "E.P."},
    {"amount", "Amount", "Montant", "Bedrag"},
    {"vat", "VAT", "TVA", "BTW"},
    {"vatIncl", "VAT incl.", "TVAC", "MBTW"},
    {"vatExcl", "VAT excl.", "HTVA", "ZBTW"},
    {"base", "Base", "Base", "Basis"},
    {"vatAmount", "VAT amount", "Montant TVA", "BTW bedrag"},
    {"total", "Total", "Total", "Totaal"},
    {"toPay", "To pay", "A payer", "Te betalen"},
};

}  // namespace

std::string TS::l(std::string_view literal) { return translated(literal, translations); }

std::string TS::lIn(const std::string& language, std::string_view literal) {
    if (language == loadedLanguageCode) return l(literal);
    if (language != "F" && language != "N") return translated(literal, Translations{});
    return translated(literal, otherLanguage(language));
}

std::string TS::format(std::string_view text, const std::vector<DynValue>& values) {
    std::string s(text);
    for (size_t i = 0; i < values.size(); ++i) s = StringTools::replaceAll(s, "{" + std::to_string(i) + "}", valueText(values[i]));
    return s;
}

std::string TS::lArgs(std::string_view literal, const std::vector<DynValue>& values) { return format(l(literal), values); }

std::string TS::l3(const std::string& language, const std::string& key) {
    for (const Label3& row : kLabels) {
        if (key != row.key) continue;
        if (language == "F") return row.f;
        if (language == "N") return row.n;
        return row.e;
    }
    return "";
}

void TS::setLanguage(const std::string& code, bool fromIsolate) {
    otherLanguages.clear();
    if (code != loadedLanguageCode) loadedLanguageCode = loadLanguage(code, fromIsolate);
}

const std::string& TS::loadedLanguage() { return loadedLanguageCode; }

size_t TS::translationCount() { return translations.length; }

}  // namespace neska
