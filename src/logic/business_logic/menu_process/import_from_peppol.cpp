/*
 * Fetches the list of inbound Peppol documents since a date, downloads their UBL, checks it, keeps
 * a copy on disk and turns it into purchase documents with supplier, rows and attachments.
 * _isolate resets the object's state and calls run, which hands one id after another to
 * _processDocument. There checkReceived can refuse a file before it is kept; then _extractDoc
 * makes the head, _invoiceLines the rows, and the totals are compared. Remarks on the head gather
 * in errorText and reach the document's reminder note. The flags in stored_ decide how far the
 * saved receive date may move.
 */
#include "logic/business_logic/menu_process/import_from_peppol.h"

#include <any>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "store/dao_client/local_db_only.h"
#include "store/dao_client/process_ldao.h"
#include "store/dao_client/unit_of_work.h"
#include "store/dao_client/attachment_ldao.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_list_ldao.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/journal_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "model/om_api/attachment.h"
#include "model/om_api/doc_extension.h"
#include "model/om_api/doc_row.h"
#include "logic/invoice/ubl/zavivi_request_inbound_document.h"
#include "base/services/date_tools.h"
#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "model/services/maps.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/settings_service.h"
#include "base/tools/ignore_error.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/stack_trace.h"
#include "base/tools/string_tools.h"

namespace neska {

namespace fs = std::filesystem;

namespace {

// The access point's ids are uuids: anything else could lead the file name out of the folder.
bool isAccessPointId(const std::string& id) {
    // Letters, digits and hyphens pass, so "../x" fails at its first dot. The ranges are written
    // out, which keeps the locale out of the answer. The lengths and hyphen places of a uuid are
    // not checked.
    if (id.empty()) return false;
    for (const char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

// What the numbers of a received document may reach, in absolute value. An amount column keeps
// its cents exact below it (2^53 cents is about 9e13) and a row's amount columns (17 characters:
// sign, 13 digits, point, 2 decimals) hold it whole. Quantities and prices take the same bound,
// and so do what the document computes from them: a line's quantity times its price, its unit
// price, and the lines' amounts with VAT added up, which is the document's amount to pay.
constexpr double kMaxReceivedNumber = 1e13;
constexpr double kMaxReceivedPercent = 100.0;

// A number as UBL writes it (xsd:decimal): an optional sign, then digits with at most one point;
// no exponent, comma, blank, infinity or NaN. Read without the locale. None when the text is not
// one; a value beyond a double comes back infinite, one too small for it as 0.
std::optional<double> parseUblDecimal(std::string_view text) {
    // The sign is taken off by hand because from_chars accepts a leading minus but no plus. It is
    // put back on the result at the end.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool point = false;
    bool digit = false;
    bool wholePart = false;  // a digit other than 0 before the point
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
            if (c != '0' && !point) wholePart = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // Refuses a text without any digit, such as "", "-" or ".". A point with digits on one side
    // only, as in ".5", passes this test.
    if (!digit) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // from_chars reports too large and too small with the same code and leaves the value
    // untouched. The digits seen before the point tell them apart: a 1 followed by 400 zeros
    // becomes infinity, "0." followed by 400 zeros and a 1 becomes 0.
    if (ec == std::errc::result_out_of_range) {
        value = wholePart ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// A received text as a refusal shows it: never more than a short excerpt.
std::string excerpt(const std::string& text) {
    constexpr int64_t kShown = 40;
    if (StringTools::length(text) <= kShown) return text;
    return StringTools::left(text, kShown) + "...";
}

// "Element <x>" or "Element <x> of line n" (n above 0).
std::string elementOf(const std::string& element, int64_t line) {
    if (line <= 0) return TS::lArgs("3636^Element <{0}>", {element});
    return TS::lArgs("3637^Element <{0}> of line {1}", {element, line});
}

std::string outOfRange(const std::string& what, const std::string& shown) {
    return TS::lArgs("3638^{0} is out of range: {1} (it must stay below {2})",
                     {what, shown, NumericTools::formatFixed(kMaxReceivedNumber, 0)});
}

// The number of an element, or why it is refused: not a decimal, or not below the bound.
Result<double> receivedNumber(const std::string& element, int64_t line, const std::string& text) {
    const std::optional<double> value = parseUblDecimal(text);
    if (!value) {
        return failure(
            TS::lArgs("3639^{0} is not a decimal number: \"{1}\"", {elementOf(element, line), excerpt(text)}));
    }
    // The bound itself is excluded: 10000000000000 is refused. So is the infinity parseUblDecimal
    // gives for an oversized number, and because the whole comparison is negated a NaN would be
    // refused as well.
    if (!(std::abs(*value) < kMaxReceivedNumber)) return failure(outOfRange(elementOf(element, line), excerpt(text)));
    return *value;
}

// A VAT rate: a number from 0 to 100.
Result<double> receivedPercent(int64_t line, const std::string& text) {
    // The general check goes first, so a text that is no number gets that message and not the one
    // about the range. Both ends of the range are accepted: 0 and 100 pass, -1 and 100.5 do not.
    Result<double> value = receivedNumber("cbc:Percent", line, text);
    if (value.ok() && !(value.value() >= 0 && value.value() <= kMaxReceivedPercent)) {
        return failure(
            TS::lArgs("3640^{0} is out of range: {1} (from 0 to 100)", {elementOf("cbc:Percent", line), excerpt(text)}));
    }
    return value;
}

// A value computed from a line's numbers, or why it is refused.
Result<double> withinBound(double value, const std::string& what) {
    // Needed after each division or product, since two numbers that are each below the bound can
    // give a result far above it: 1e12 times 1e12 is 1e24. A NaN fails the comparison and is
    // refused too.
    if (std::abs(value) < kMaxReceivedNumber) return value;
    return failure(outOfRange(what, NumericTools::formatShortest(value)));
}

std::string fixed2(double value) { return NumericTools::formatFixed(value, 2); }

// The elements of the lines and of their quantities: those of a credit note in a credit-note
// journal, those of an invoice in any other.
struct LineNames {
    std::string line;
    std::string qty;
};
LineNames lineNamesOf(const std::string& journalType) {
    // Any type but "SC" gets the invoice names, including the empty type that checkReceived passes
    // when the journal is not found.
    if (journalType == "SC") return {"cac:CreditNoteLine", "cbc:CreditedQuantity"};
    return {"cac:InvoiceLine", "cbc:InvoicedQuantity"};
}

// One received line as its row takes it. Its elements are read where UBL places them, each at
// its own level under the line: a line never searches the elements nested below it.
struct ReceivedLine {
    std::string missing;  // the not-found text of a required element: the lines end before it
    std::string name;
    std::string categoryId;
    std::optional<std::string> note;
    std::optional<std::string> description;
    std::optional<std::string> period;  // "start ->end" when both are given
    double qty = 0.0;
    double amount = 0.0;
    double givenPrice = 0.0;  // the price for one unit, as given
    double unitPrice = 0.0;   // the given one, or amount / qty when they do not agree
    // Set when unitPrice was recomputed from the amount. The row maker reads it to log the change
    // together with givenPrice.
    bool adjusted = false;
    double vatPc = 0.0;
};

// The line, or why one of its numbers is refused (the element named).
Result<ReceivedLine> readReceivedLine(XmlTools& xml, XmlNode line, const std::string& qtyName, int64_t number) {
    // Runs twice for a line: in checkReceived before the document is kept, and in
    // _invoiceLinesInUnit when its row is made. A failure means a number that cannot be taken, and
    // in checkReceived it refuses the whole document. A success with "missing" filled only ends
    // the lines there, and the document can still come in. A change here therefore alters both
    // what is let in and what is stored.
    ReceivedLine r;
    std::string refused;
    // What ends the reading of the line: a refused number, or else the element missing.
    const auto stop = [&]() -> Result<ReceivedLine> {
        // numberOf gives back nothing both for a refused number and for a missing element. Callers
        // just return stop(), which tells the two apart by whether "refused" is filled.
        if (!refused.empty()) return failure(refused);
        return r;
    };
    const auto missing = [&](std::string text) {
        r.missing = std::move(text);
        return stop();
    };
    // A number of the line: none when the element is missing (noted in r.missing when it is
    // required) or its text is refused.
    const auto numberOf = [&](const std::string& element, XmlNode under, bool required) -> std::optional<double> {
        const std::optional<std::string> text = xml.getChildValue(element, under);
        if (!text) {
            // xml.error is one field of the reader used for its lookups, so the text is copied
            // right after the lookup that failed.
            if (required) r.missing = xml.error;
            return std::nullopt;
        }
        Result<double> value =
            element == "cbc:Percent" ? receivedPercent(number, *text) : receivedNumber(element, number, *text);
        if (!value.ok()) {
            refused = value.error();
            return std::nullopt;
        }
        return value.value();
    };
    // The line's id must be present, but its value is not kept: rows and messages use the position
    // of the line instead.
    if (!xml.getChildValue("cbc:ID", line)) return missing(xml.error);
    r.note = xml.getChildValue("cbc:Note", line);
    const std::optional<double> qty = numberOf(qtyName, line, true);
    if (!qty) return stop();
    r.qty = *qty;
    const std::optional<double> amount = numberOf("cbc:LineExtensionAmount", line, true);
    if (!amount) return stop();
    r.amount = *amount;
    const XmlNode item = XmlTools::child(line, "cac:Item");
    if (!item) return missing(XmlTools::notFoundText("cac:Item"));
    const std::optional<std::string> name = xml.getChildValue("cbc:Name", item);
    if (!name) return missing(xml.error);
    r.name = *name;
    r.description = xml.getChildValue("cbc:Description", item);
    const XmlNode taxCategory = XmlTools::child(item, "cac:ClassifiedTaxCategory");
    if (!taxCategory) return missing(XmlTools::notFoundText("cac:ClassifiedTaxCategory"));
    const XmlNode invoicePeriod = XmlTools::child(line, "cac:InvoicePeriod");
    const std::optional<std::string> startDate = xml.getChildValue("cbc:StartDate", invoicePeriod);
    const std::optional<std::string> endDate = xml.getChildValue("cbc:EndDate", invoicePeriod);
    // A period with only one of its two dates is left out without a remark.
    if (startDate && endDate) r.period = *startDate + " ->" + *endDate;
    // The category's own id (its tax scheme's "VAT" lies a level further down).
    const XmlNode categoryId = XmlTools::child(taxCategory, "cbc:ID");
    if (!categoryId) return missing(XmlTools::notFoundText("cbc:ID"));
    r.categoryId = XmlTools::text(categoryId);
    // An absent rate counts as 0. A refused one also comes back as none and would look like 0,
    // which is why "refused" has to be tested before going on.
    r.vatPc = numberOf("cbc:Percent", taxCategory, false).value_or(0.0);
    if (!refused.empty()) return stop();
    const XmlNode price = XmlTools::child(line, "cac:Price");
    if (!price) return missing(XmlTools::notFoundText("cac:Price"));
    const std::optional<double> priceAmount = numberOf("cbc:PriceAmount", price, true);
    if (!priceAmount) return stop();
    r.givenPrice = *priceAmount;
    // A price given for a base quantity (per 100, per 1000) is brought back to one unit.
    const std::optional<double> base = numberOf("cbc:BaseQuantity", price, false);
    if (!refused.empty()) return stop();
    // A price of 250 for a base quantity of 100 becomes 2.5. A base that is absent, zero or
    // negative is ignored and the price is taken as given. The result is checked again because a
    // tiny base can push it over the bound: 5 over 0.0000000000001 is 5e13.
    if (base && *base > 0) {
        Result<double> perUnit =
            withinBound(r.givenPrice / *base,
                        TS::lArgs("3641^The price of line {0}, <cbc:PriceAmount> over <cbc:BaseQuantity>,", {number}));
        if (!perUnit.ok()) return failure(perUnit.error());
        r.givenPrice = perUnit.value();
    }
    Result<double> valued = withinBound(
        r.qty * r.givenPrice, TS::lArgs("3642^The value of line {0}, <cbc:PriceAmount> times <{1}>,", {number, qtyName}));
    if (!valued.ok()) return failure(valued.error());
    r.unitPrice = r.givenPrice;
    // The line's amount wins over its price. With quantity 3, price 10 and amount 27, the value 30
    // is off by 3 and the unit price becomes 9. With quantity 3, price 3.333 and amount 10, the
    // difference of 0.001 is within the cent and the price stays. Quantity 0 is left alone, as
    // there is nothing to divide by.
    if (std::abs(valued.value() - r.amount) > 0.01 && r.qty != 0) {
        Result<double> adjusted = withinBound(
            r.amount / r.qty,
            TS::lArgs("3643^The unit price of line {0}, <cbc:LineExtensionAmount> over <{1}>,", {number, qtyName}));
        if (!adjusted.ok()) return failure(adjusted.error());
        r.unitPrice = adjusted.value();
        r.adjusted = true;
    }
    return r;
}

// Base64 inside XML may be broken into lines. The blanks have to go before decodedSizeOf, which
// works from the number of characters.
std::string withoutBlanks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    }
    return out;
}

// Only A to Z change. Bytes of multi-byte UTF-8 characters are left as they are, so a name is not
// damaged.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The kinds of file a received document may carry and that the attachment folder keeps.
bool isAcceptedExtension(const std::string& extension) {
    // The entries include the dot and the whole extension must match, so an empty extension is
    // refused and ".PDF" is accepted once lowered.
    static const std::array<const char*, 7> accepted = {".pdf", ".csv", ".jpg", ".jpeg", ".png", ".xlsx", ".ods"};
    const std::string lower = lowerAscii(extension);
    for (const char* one : accepted) {
        if (lower == one) return true;
    }
    return false;
}

// The bytes a Base64 text (without blanks) decodes to, known before decoding it.
size_t decodedSizeOf(const std::string& base64) {
    size_t padding = 0;
    for (size_t i = base64.size(); i > 0 && base64[i - 1] == '=' && padding < 2; --i) ++padding;
    // Four characters carry three bytes: "TWE=" gives 3 less 1 for its padding, so 2. A length
    // that is no multiple of four counts its rest as well: 6 characters give 3 + 1 = 4. Dividing
    // before multiplying keeps the product from overflowing.
    const size_t bytes = base64.size() / 4 * 3 + (base64.size() % 4) * 3 / 4;
    // The sizes are unsigned, so a text made of padding alone must give 0 here and not wrap around
    // to a huge number.
    return bytes > padding ? bytes - padding : 0;
}

int daysInMonth(int year, int month) {
    static const std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years, 1900 is not. The month must already be known to lie from 1 to
    // 12, since it indexes the table; _parseDate tests it before calling.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<size_t>(month - 1)];
}

// The run's moments are UTC wall clocks; one read back from a setting comes flagged local.
DateTime asUtc(const DateTime& d) {
    // The clock reading is kept and only the flag changes: 14:30 local becomes 14:30 UTC. A
    // conversion with toUtc would shift it by the time zone, and the comparison with the next
    // receive date would then be off.
    if (d.isUtc()) return d;
    return DateTime::utc(d.year(), d.month(), d.day(), d.hour(), d.minute(), d.second(), d.millisecond());
}

// The run parameter "peppolReceiveLastDate": none when missing or null.
std::optional<DateTime> receiveDateParameter(const IsolateArgs& args) {
    auto it = args.find("peppolReceiveLastDate");
    if (it == args.end() || !it->second.has_value()) return std::nullopt;
    const std::any& value = it->second;
    // The date may come as a DateTime, an optional one or a DynValue. Missing and null both mean
    // "not given", and the run then falls back on the company setting. Any other content throws,
    // so a wrongly typed parameter does not silently start the import from another date.
    if (const auto* d = std::any_cast<DateTime>(&value)) return asUtc(*d);
    if (const auto* o = std::any_cast<std::optional<DateTime>>(&value)) {
        if (!*o) return std::nullopt;
        return asUtc(**o);
    }
    if (const auto* v = std::any_cast<DynValue>(&value)) {
        if (v->isNull()) return std::nullopt;
        if (v->isDateTime()) return asUtc(v->asDateTime());
    }
    throw std::runtime_error("type error in the run's parameters: \"peppolReceiveLastDate\" is not a date and time");
}

std::string textSetting(const std::string& key) {
    // A value that is not text counts as not set. Trimming makes a setting that holds only spaces
    // count as not set too.
    const DynValue value = SettingsService::getSettingIsolateSync(key, DynValue(std::string()));
    return value.isString() ? StringTools::trim(value.asString()) : std::string();
}

std::optional<DateTime> storedDate(const std::string& key) {
    Result<DynValue> value = SettingsService::readSettingIsolateSync(key, DynValue());
    // A failed read is thrown, so that it is not mistaken for a date that was never set. A stored
    // value that is no date does count as not set.
    if (!value.ok()) throw std::runtime_error(value.error());
    if (!value->isDateTime()) return std::nullopt;
    return value->asDateTime();
}

}  // namespace

// --- The run ---

BaseBL ProcessImportFromPeppol::definition() {
    BaseBL bl;
    // The object is made inside the entry, so each run started this way has its own counters,
    // lists and journal ids.
    bl.isolate = [](IsolateArgs& args) {
        ProcessImportFromPeppol process;
        process._isolate(args);
    };
    bl.processType = 0;
    bl.taskCode = "process.ImportPeppol";
    bl.taskLabel = [] { return TS::l("3644^Import documents from Peppol"); };
    bl.steps = [] {
        return std::vector<std::string>{TS::l("3645^Get the list to import"), TS::l("3646^Import documents")};
    };
    return bl;
}

void ProcessImportFromPeppol::_isolate(IsolateArgs& args) {
    ProcessBL process = BaseBL::getProcessAndRestoreEnvironment(args);
    // The counters and lists are cleared so that a second call on the same object starts from
    // zero. With listedDone_ false, a failure before the listing arrives makes saveReceiveDate in
    // the handler below do nothing.
    listedCount = importedCount = skippedCount = errorCount = 0;
    aborted = false;
    errorText.clear();
    journalIdInvoice.clear();
    journalIdCreditNote.clear();
    journalIdUnknown.clear();
    listed_.clear();
    stored_.clear();
    listedDone_ = false;
    try {
        ProcessLDAO::startSync(process);
        run(process, args);
    } catch (const std::exception& e) {
        const std::string error = e.what();
        const std::string trace = currentStackTrace();
        // What was stored before the failure is not listed again for nothing.
        if (std::string dateError = saveReceiveDate(); !dateError.empty()) LogService::error(dateError);
        process.errorMessage = error + "\n" + trace;
        process.resultSummary = _procSummary() + "\n" + error;
        // "aborted" can be true here only when the loop had already seen the stop request and a
        // later step then threw. Such a run still ends as stopped, and no exception is logged for
        // it.
        const int64_t status = aborted ? 4 : 3;
        if (!aborted) {
            LogService::exception("ProcessImportFromPeppol: " + std::to_string(status) + " " +
                                      std::to_string(importedCount) + " documents imported from Peppol, " +
                                      std::to_string(skippedCount) + " documents updated",
                                  trace);
        }
        markDocumentsChanged();
        ProcessLDAO::endSync(process, status);
    }
}

void ProcessImportFromPeppol::run(ProcessBL& process, const IsolateArgs& args) {
    // The journals are settled first, so a company without them is refused before the access point
    // is asked for anything.
    if (std::string error = _getJournalsId(); !error.empty()) throw std::runtime_error(error);
    ZaviviRequestInboundDocument request;
    const std::string dbName = SessionService::dbName();
    ublDir = FileTools::getDbUblDir(dbName);
    FileTools::getDbDataAttachDir(dbName);
    const std::string supplierId =
        textSetting(SettingsCompany::keyZaviviUuid());

    // The run's parameter comes first, then the start date of the company settings. The date that
    // saveReceiveDate writes is not read back here: to continue from it, the caller passes it as
    // the parameter.
    std::optional<DateTime> from = receiveDateParameter(args);
    if (!from) from = storedDate(SettingsCompany::keyPeppolStartDate());
    if (!from) {
        throw std::runtime_error(TS::l(
            "3647^No date to import the Peppol documents from: set the Peppol start date in the company settings"));
    }

    std::optional<std::vector<ZaviviInboundDocument>> listing = request.list(supplierId, *from);
    // None means that the request failed and ends the run. An empty list is a valid answer: the
    // loop does nothing and the run ends with status 2.
    if (!listing) throw std::runtime_error(request.errorMessage);
    listed_ = std::move(*listing);
    // stored_ has one flag per listed document, at the same index. listedDone_ is raised only when
    // both lists are ready; from then on the receive date may be saved, even if the run fails
    // later.
    stored_.assign(listed_.size(), false);
    listedDone_ = true;
    listedCount = static_cast<int64_t>(listed_.size());
    process.resultSummary = TS::lArgs("3648^{0} documents to import from Peppol since {1}\n",
                                      {listedCount, DateTools::ddMMyyHHmmss(*from)});
    ignoreError(ProcessLDAO::nextStepSync(process, listedCount));
    LogService::info("ImportFromPeppol: " + std::to_string(listedCount) + " documents to import from Peppol");

    // Holds the request by reference, so it may only be used while run is active. When the request
    // leaves no message, a text naming the document takes its place.
    const Download download = [&request](const std::string& id) -> Result<std::string> {
        std::optional<std::string> text = request.get(id);
        if (text) return std::move(*text);
        if (request.errorMessage.empty()) return failure(TS::lArgs("3649^Error downloading document {0}", {id}));
        return failure(request.errorMessage);
    };
    bool stoppedOnErrors = false;
    bool stoppedOnLimit = false;
    for (size_t i = 0; i < listed_.size(); ++i) {
        // Only new documents use up the limit; those already imported do not. Testing before the
        // next document leaves its flag in stored_ false, so the saved date cannot move past it.
        if (importedCount >= kMaxImportedPerRun) {
            stoppedOnLimit = true;
            break;
        }
        keepStopRequest(process);
        if (process.isToAbort) {
            aborted = true;
            break;
        }
        const std::string& id = listed_[i].id;
        PeppolDocResult answer;
        std::string error;
        // An exception costs only the document it came from, and the loop goes on. The replacement
        // texts matter because an empty error is read as success below.
        try {
            Result<PeppolDocResult> result = _processDocument(id, download);
            if (result.ok()) {
                answer = std::move(result).value();
                error = answer.error;
            } else {
                error = result.error();
                if (error.empty()) error = "unknown error";
            }
        } catch (const std::exception& e) {
            error = e.what();
            if (error.empty()) error = "exception without a message";
        }
        importedCount += answer.imported;
        skippedCount += answer.skipped;
        stored_[i] = answer.imported > 0 || answer.skipped > 0;
        // A document that was imported with remarks is counted here too. One whose totals do not
        // match adds one to importedCount and one to errorCount, so enough such documents can stop
        // the run although they are all stored.
        if (!error.empty()) {
            ++errorCount;
            const std::string text = TS::lArgs("3650^Error importing document {0} from Peppol: {1}", {id, error});
            LogService::error(text);
            process.resultSummary += text + "\n";
            if (errorCount >= kMaxErrorsPerRun) {
                stoppedOnErrors = true;
                break;
            }
        }
        process.subStepText = TS::lArgs("3651^Document {0}/{1}", {static_cast<int64_t>(i + 1), listedCount});
        ++process.subStep;
        // Has to come before the save: this copy of the record would otherwise overwrite a stop
        // request written to the store since it was last read.
        keepStopRequest(process);
        ignoreError(ProcessLDAO::saveSync(process));
    }

    if (listedCount > 0) {
        process.resultSummary +=
            TS::lArgs("3652^\n{0} documents imported from Peppol\n{1} documents skipped (already imported)\n{2} "
                      "documents with errors",
                      {importedCount, skippedCount, errorCount});
    }
    if (stoppedOnErrors) {
        process.resultSummary += "\n\n" + TS::lArgs("3653^Import stopped after {0} errors", {errorCount});
    } else if (aborted) {
        process.resultSummary += "\n\n" + TS::l("3654^Import aborted by user");
    } else if (stoppedOnLimit) {
        process.resultSummary +=
            "\n\n" + TS::lArgs("3655^Import stopped after {0} new documents, the next run imports the rest",
                                {kMaxImportedPerRun});
    }
    // A date that cannot be saved is logged and added to the summary but does not change the final
    // status. The documents are stored, and a later listing from the older date finds them already
    // imported.
    if (std::string dateError = saveReceiveDate(); !dateError.empty()) {
        LogService::error(dateError);
        process.resultSummary += "\n" + dateError;
    }
    markDocumentsChanged();
    // Too many errors and a stop by the user both give 4. Reaching the limit of new documents is a
    // normal end and gives 2.
    ProcessLDAO::endSync(process, aborted || stoppedOnErrors ? 4 : 2);
}

std::optional<DateTime> ProcessImportFromPeppol::_nextReceiveDate(const std::vector<ZaviviInboundDocument>& listed,
                                                                 const std::vector<bool>& stored) {
    // Takes the latest creation moment among the stored documents at the front of the list, but
    // goes no further than the earliest one not stored. With 10:00 stored, 11:00 stored, 10:30
    // failed and 12:00 stored, "reached" is 11:00 and "cap" 10:30, so the answer is 10:30.
    std::optional<DateTime> reached;
    std::optional<DateTime> cap;
    bool leading = true;
    for (size_t i = 0; i < listed.size(); ++i) {
        // A flag list shorter than the listing counts the rest as not stored, which can only hold
        // the date back.
        const bool isStored = i < stored.size() && stored[i];
        const std::optional<DateTime> created =
            listed[i].attributes ? listed[i].attributes->createdAt : std::optional<DateTime>();
        if (leading && isStored) {
            if (created && (!reached || *created > *reached)) reached = created;
            continue;
        }
        leading = false;
        // Listed again from the date written, a stored one costs no download.
        if (isStored) continue;
        // Without its creation moment there is no telling which date would still list this
        // document, so the saved date is left where it is.
        if (!created) return std::nullopt;
        if (!cap || *created < *cap) cap = created;
    }
    // Nothing at the front was stored, or none of it had a creation moment, so there is no
    // progress to record.
    if (!reached) return std::nullopt;
    // The listing takes documents created at or after the date: one not stored stays in it.
    if (cap && *cap < *reached) return cap->toUtc();
    return reached->toUtc();
}

std::string ProcessImportFromPeppol::saveReceiveDate() {
    // An empty answer means either saved or nothing to save; callers only react to an error text.
    // Before the listing is complete the flags say nothing, so nothing is written.
    if (!listedDone_) return "";
    const std::optional<DateTime> next = _nextReceiveDate(listed_, stored_);
    if (!next) return "";
    Result<DynValue> old = SettingsService::readSettingIsolateSync(SettingsCompany::keyPeppolReceiveLastDate(), DynValue());
    // If the old date cannot be read, nothing is written, since it could not be compared with the
    // new one.
    if (!old.ok()) return old.error();
    // Never backwards: a run started from an earlier moment leaves a later date as it is.
    if (old->isDateTime() && asUtc(old->asDateTime()) >= *next) return "";
    return SettingsService::saveSettingIsolateSync(SettingsCompany::keyPeppolReceiveLastDate(), DynValue(*next));
}

void ProcessImportFromPeppol::keepStopRequest(ProcessBL& process) {
    // The flag is only ever raised here, never cleared. If the record cannot be read or is gone,
    // the copy in memory stays as it was and the run goes on.
    Result<std::optional<ProcessBL>> stored = ProcessLDAO::getSync(process.id);
    if (stored.ok() && stored.value() && stored.value()->isToAbort) process.isToAbort = true;
}

void ProcessImportFromPeppol::markDocumentsChanged() {
    // Runs that only met already imported documents leave the setting untouched. Both callers do
    // this before endSync, so the mark is attempted before the run shows as ended.
    if (importedCount <= 0) return;
    ignoreError(SettingsService::saveSettingIsolateSync("no_cache_doc_updated", DynValue(true)));
}

std::string ProcessImportFromPeppol::_procSummary() const {
    return TS::lArgs("3656^{0} documents imported from Peppol\n{1} documents updated", {importedCount, skippedCount});
}

// --- The journals of the received documents ---

std::string ProcessImportFromPeppol::_getJournalsId() {
    struct Kind {
        const char* type;
        const char* defaultId;
        int64_t displayOrder;
        std::string key;
        std::string* target;
    };
    const Kind kinds[] = {
        {"SI", "PURINV¨purchase invoice", 3, SettingsCompany::keyPeppolPurchaseJournalId(), &journalIdInvoice},
        {"SC", "PURCN¨purchase credit note", 4, SettingsCompany::keyPeppolCreditNoteJournalId(), &journalIdCreditNote},
        {"SP", "UNKNOWN¨purchase unknown type", 5, SettingsCompany::keyPeppolUnknownJournalId(), &journalIdUnknown},
    };
    // A journal is required for all three kinds, even if only invoices arrive later. The first
    // kind without one ends the search with its message, and run turns that into a failure.
    for (const Kind& kind : kinds) {
        auto [journalId, error] = _getJournalId(TS::l(kind.defaultId), kind.displayOrder, kind.type, kind.key);
        if (!error.empty()) return error;
        *kind.target = journalId;
    }
    return "";
}

std::pair<std::string, std::string> ProcessImportFromPeppol::_getJournalId(const std::string& defaultJournalId,
                                                                           int64_t displayOrder,
                                                                           const std::string& journalType,
                                                                           const std::string& settingKey) {
    Result<std::vector<Journal>> journals = JournalLDAO::getJournalsOfTypes({journalType});
    if (!journals.ok()) return {"", journals.error()};
    std::string typeLabel = journalType;
    for (const auto& [code, label] : Maps::journalTypes()) {
        if (code == journalType) typeLabel = label;
    }
    // With no journal of the type, a local-only database gets one made under the default id. In
    // any other database the user is asked to define one, with an added explanation for "SP".
    if (journals->empty()) {
        if (SessionService::isDbLocalOnly()) {
            std::string made;
            if (journalType == "SI") made = LocalDbOnly::createJournalSupplierInvoice(defaultJournalId, displayOrder);
            if (journalType == "SC") made = LocalDbOnly::createJournalSupplierCreditNote(defaultJournalId, displayOrder);
            if (journalType == "SP") made = LocalDbOnly::createJournalSupplierPriceOffer(defaultJournalId, displayOrder);
            // A journal that could not be made would only fail every document later.
            if (!made.empty()) return {"", made};
            return {defaultJournalId, ""};
        }
        const std::string unknownKind =
            journalType == "SP" ? TS::l("3657^, which is used when the document type (invoice or credit note) cannot be "
                                        "determined automatically when importing from Peppol")
                                : std::string();
        return {"", TS::lArgs("3658^Please define a journal of type '{0}'{1}{2}", {typeLabel, std::string(), unknownKind})};
    }
    // A single journal is taken without looking at the setting, which only decides between
    // several. The chosen id is not compared with the list here; one that does not exist shows up
    // later, when _extractDoc finds no journal for the document.
    if (journals->size() == 1) return {journals->front().journalId, ""};
    const std::string chosen = textSetting(settingKey);
    if (!chosen.empty()) return {chosen, ""};
    return {"", TS::lArgs("3659^Multiple journals of type '{0}' found{1}, please define which one is to use in the "
                          "Settings / Company data",
                          {typeLabel, std::string()})};
}

void ProcessImportFromPeppol::addError(const std::string& text) { errorText += text + "\n"; }

// --- One document ---

Result<PeppolDocResult> ProcessImportFromPeppol::_processDocument(const std::string& id, const Download& download) {
    // Tested before the id becomes part of a path or is sent to the access point.
    if (!isAccessPointId(id)) return failure(TS::lArgs("3660^Invalid Peppol document id '{0}'", {id}));
    LogService::infoTitle("Importing document " + id + " from Peppol");
    const fs::path filePath = ublDir / ("in-" + id + ".xml");
    const std::string fileName = filePath.string();

    // sysUId holds the access point's id, written by _extractDoc. Deleted documents do not count,
    // so deleting one makes its id importable again.
    Result<std::vector<Doc>> existing = DocListLDAO::getListFilter(1, {{"deleted", false}, {"sysUId", id}});
    if (!existing.ok()) return failure(existing.error());
    const std::optional<Doc> imported =
        existing->empty() ? std::nullopt : std::optional<Doc>(existing->front());
    if (imported) {
        LogService::info("Document " + id + " already imported, skipping");
        // With both document and file present, nothing is downloaded. If only the document is
        // here, the download goes on to restore the file, and the answer is still "skipped"
        // further down.
        if (FileTools::fileExists(fileName)) return PeppolDocResult{0, 1, ""};
    }

    Result<std::string> downloaded = download(id);
    if (!downloaded.ok()) return failure(downloaded.error());
    const std::string& text = downloaded.value();
    // Refused before anything is kept: a text too large to be an invoice, or one that is not a
    // plain XML document.
    if (text.size() > kMaxUblBytes) {
        return failure(TS::lArgs("3661^The UBL of document {0} is larger than 50 MB ({1} bytes)",
                                 {id, static_cast<int64_t>(text.size())}));
    }
    Result<XmlTools> parsed = XmlTools::parse(text);
    if (!parsed.ok()) return failure(TS::lArgs("3662^The UBL of document {0} cannot be read:\n{1}", {id, parsed.error()}));
    XmlTools xml = std::move(parsed).value();
    // A document already here is not read again; any other is checked whole before any of it is
    // kept: its nesting, and every number its rows and totals take.
    if (!imported) {
        if (std::string refused = checkReceived(xml); !refused.empty())
            return failure(TS::lArgs("3663^The UBL of document {0} cannot be imported:\n{1}", {id, refused}));
    }

    // The first copy on disk is never overwritten. An identical text goes on, which lets an import
    // that failed after writing the file be tried again. A different one is saved beside it under
    // a name with the current time, and the document ends as an error for the user to settle.
    if (FileTools::fileExists(fileName)) {
        auto [stored, readError] = FileTools::fileToString(fileName);
        if (!readError.empty())
            return failure(TS::lArgs("3664^Error reading existing UBL file for document {0}:\n{1}", {id, readError}));
        if (stored != text) {
            // No colon in the name: not every file system takes one.
            const fs::path newPath =
                ublDir / ("in-" + id + "-new-" + DateTime::now().format("yyyy-MM-dd'T'HH-mm-ss") + ".xml");
            if (std::string e = FileTools::stringToFile(text, newPath.string()); !e.empty())
                return failure(TS::lArgs("3665^Error saving UBL file for document {0}:\n{1}", {id, e}));
            std::string message =
                TS::lArgs("3666^The UBL file for document {0} has changed, the new version was saved to:\n{1}\n",
                          {id, newPath.string()});
            if (!imported) {
                message += TS::l("3667^No document was already created for this UBL file.\n");
                message += TS::l("3668^If you delete both files, the document will be re-imported from Peppol.\n");
            } else {
                message += TS::l("3669^A document was already created for the previous version of this UBL file:\n");
                message += TS::lArgs("3670^{0} from {1} for a total of {2}",
                                     {DocLDAO::getJnlNumber(*imported), imported->thirdPartyName,
                                      fixed2(imported->amountToPay)});
                message += "\n";
                message += TS::l(
                    "3671^The document will not be updated automatically, you need to delete it first if you want to "
                    "re-import it,\n");
                message += TS::l("3672^and also delete both UBL files.\n");
            }
            message += TS::l("3673^Check the differences between the two files that should be the same.\n");
            LogService::error(message);
            return failure(message);
        }
    } else if (std::string e = FileTools::stringToFile(text, fileName); !e.empty()) {
        return failure(TS::lArgs("3665^Error saving UBL file for document {0}:\n{1}", {id, e}));
    }
    if (imported) return PeppolDocResult{0, 1, ""};

    Result<std::optional<Doc>> extracted = _extractDoc(xml, id);
    if (!extracted.ok()) return failure(extracted.error());
    // No document means that saving the head was refused. The counts stay 0, so the document is
    // not marked as stored, and errorText carries the reason to the summary.
    if (!extracted.value()) return PeppolDocResult{0, 0, errorText};
    Doc doc = std::move(*extracted.value());

    const XmlNode customer = xml.find("cac:AccountingCustomerParty");
    if (!customer) return PeppolDocResult{0, 0, XmlTools::notFoundText("cac:AccountingCustomerParty")};
    if (!xml.getValue("cbc:ID", customer)) return PeppolDocResult{0, 0, xml.error};

    std::string note = doc.reminderNote.value_or("");
    note = StringTools::concatenate({note, _invoiceLines(xml, doc)}, "\n");
    // The note so far goes into the first save after the rows. Later remarks are added to the
    // local "note" and put back into the document before it is closed.
    doc.reminderNote = note;
    if (std::string e = DocLDAO::save(doc, true, false); !e.empty()) note = StringTools::concatenate({note, e}, "\n");

    const std::optional<std::string> taxExclusive = xml.getValue("cbc:TaxExclusiveAmount");
    if (!taxExclusive) note = StringTools::concatenate({note, xml.error}, "\n");
    const std::optional<std::string> taxInclusive = xml.getValue("cbc:TaxInclusiveAmount");
    if (!taxInclusive) note = StringTools::concatenate({note, xml.error}, "\n");
    // Both were read whole by checkReceived: what is there is a number.
    const double ublToPay = taxInclusive ? parseUblDecimal(*taxInclusive).value_or(0.0) : 0.0;
    // A total that is absent counts as 0, so besides the remark about the missing element a
    // mismatch is noted too, unless the computed total is itself under one cent.
    const double ublBase = taxExclusive ? parseUblDecimal(*taxExclusive).value_or(0.0) : 0.0;
    // Differences below a cent are taken as rounding. A computed 121.00 against 121.02 is noted,
    // and the document is still imported with the amounts computed from its rows.
    if (std::abs(ublToPay - doc.amountToPay) >= 0.01) {
        note = StringTools::concatenate(
            {note, TS::lArgs("3674^The calculated amount to pay {0} does not match the one from Peppol {1}",
                             {fixed2(doc.amountToPay), fixed2(ublToPay)})},
            "\n");
    }
    const double base = DocLDAO::getTotalBaseAmount(doc);
    if (std::abs(ublBase - base) >= 0.01) {
        note = StringTools::concatenate(
            {note, TS::lArgs("3675^The calculated total base amount {0} does not match the one from Peppol {1}",
                             {fixed2(base), fixed2(ublBase)})},
            "\n");
    }
    doc.reminderNote = note;
    if (!note.empty()) doc.reminderLevel = 3;

    // Closing a new document would date it now; the purchase keeps the date of the invoice.
    doc.isNew = false;
    DocLDAO::TerminateOptions options;
    options.docLDAOupdated = false;
    options.isToSynchronize = false;
    // A document that cannot be closed is kept with the reason in its note at level 3. Only when
    // that plain save fails as well does the whole document count as failed.
    if (std::string e = DocLDAO::terminateAndSave(doc, options); !e.empty()) {
        note = StringTools::concatenate({note, e}, "\n");
        doc.reminderNote = note;
        doc.reminderLevel = 3;
        if (std::string saveError = DocLDAO::justSaveSync(doc); !saveError.empty())
            return failure(saveError);
    }

    // Comes after the document is finished, so a bad attachment does not undo the import. The
    // remark raises the level to 2 but leaves a 3 in place.
    if (std::string attachError = _additionalDocumentReferences(xml, doc); !attachError.empty()) {
        doc.reminderNote = StringTools::concatenate({doc.reminderNote.value_or(""), attachError}, "\n");
        if (doc.reminderLevel.value_or(0) != 3) doc.reminderLevel = 2;
        if (std::string e = DocLDAO::justSaveSync(doc); !e.empty()) return failure(e);
    }
    // "note" holds the remarks on head, rows, totals and closing, and makes the run count an error
    // when it is not empty. A remark about attachments is only in the document's own reminder
    // note.
    return PeppolDocResult{1, 0, note};
}

// --- The head ---

std::string ProcessImportFromPeppol::_setTypeXml(const XmlTools& xml) {
    // Without the supplier element both prefixes are emptied, so none is left over from the
    // document before. The returned text becomes the start of errorText.
    const XmlNode supplier = xml.find("cac:AccountingSupplierParty");
    if (!supplier) {
        cacPrefix.clear();
        cbcPrefix.clear();
        return TS::l(
            "3676^Invalid UBL document: missing <cac:AccountingSupplierParty> or <ns3:AccountingSupplierParty> "
            "element\n");
    }
    cacPrefix = XmlTools::prefix(supplier);
    cbcPrefix = XmlTools::prefix(xml.find("cbc:ID"));
    return "";
}

// The kind is told by the presence of the type code, whatever its value.
std::string ProcessImportFromPeppol::journalIdOf(const XmlTools& xml) const {
    // The invoice code is looked for first, so a file holding both codes goes to the invoice
    // journal. checkReceived and _extractDoc both decide through here and thus agree on the
    // journal.
    if (xml.find("cbc:InvoiceTypeCode")) return journalIdInvoice;
    if (xml.find("cbc:CreditNoteTypeCode")) return journalIdCreditNote;
    return journalIdUnknown;
}

Result<std::optional<Journal>> ProcessImportFromPeppol::_getJournal(const XmlTools& xml) {
    return JournalLDAO::getByJournalId(journalIdOf(xml));
}

Result<std::optional<Doc>> ProcessImportFromPeppol::_extractDoc(XmlTools& xml, const std::string& id) {
    // An assignment, not an addition: errorText lives as long as the run, and the remarks on the
    // previous document would otherwise end up in this one's note.
    errorText = _setTypeXml(xml);

    Result<std::optional<Journal>> journal = _getJournal(xml);
    if (!journal.ok()) return failure(journal.error());
    if (!journal.value()) {
        errorText += TS::lArgs("3677^Journal {0} not found\n", {journalIdOf(xml)});
        return failure(errorText);
    }

    const std::optional<std::string> reference = xml.getValue("cbc:ID");
    if (!reference) addError(xml.error);
    const std::optional<std::string> issueDate = xml.getValue("cbc:IssueDate");
    if (!issueDate) addError(xml.error);
    const std::optional<std::string> dueDate = xml.getValue("cbc:DueDate");

    Result<std::pair<std::optional<ThirdParty>, std::string>> supplier = _extractSupplier(xml);
    if (!supplier.ok()) return failure(supplier.error());
    // Tested only after the supplier was read, so that errorText lists the missing elements
    // together rather than just the first. A supplier not known before may thus already be stored
    // when the document is refused here.
    if (!reference || !issueDate || !xml.find("cac:AccountingSupplierParty")) return failure(errorText);

    // The issue date is present at this point but may be unreadable: "2024-02-30" gives no date,
    // and the document takes the current one. An unreadable due date simply stays empty.
    const DateTime date = _parseDate(issueDate).value_or(DateTime::now());
    // A fresh document: taking back an empty new one could take the one a user is editing.
    Result<Doc> made = DocLDAO::createInJournal(*journal.value(), "", "", date);
    if (!made.ok()) return failure(made.error());
    Doc doc = std::move(made).value();

    const std::optional<ThirdParty>& thirdParty = supplier->first;
    doc.sysUId = id;
    doc.yourReference = *reference;
    // A document without a usable supplier is still made, with these fields empty; the reason is
    // already in errorText and sets the level to 3.
    doc.thirdPartyId = thirdParty ? thirdParty->thirdPartyId : "";
    doc.thirdPartyCode = thirdParty ? thirdParty->thirdPartyCode : "";
    doc.thirdPartyName = thirdParty ? thirdParty->name : "";
    doc.dueDate = _parseDate(dueDate);
    doc.structuredCommunication = supplier->second;
    doc.reminderNote = errorText;
    doc.reminderLevel = errorText.empty() ? 1 : 3;

    if (std::string refused = DocLDAO::save(doc, true, false); !refused.empty()) {
        // The empty result tells _processDocument that the head was refused, and errorText says
        // why. Failed reads or creations above return a failure instead.
        addError(refused);
        return std::optional<Doc>();
    }
    return std::optional<Doc>(std::move(doc));
}

// --- The supplier ---

Result<std::pair<std::optional<ThirdParty>, std::string>> ProcessImportFromPeppol::_extractSupplier(XmlTools& xml) {
    const XmlNode block = xml.find("cac:AccountingSupplierParty");
    const XmlNode paymentMeans = xml.find("cac:PaymentMeans");
    const std::string paymentId = XmlTools::text(xml.find("cbc:PaymentID", paymentMeans));
    const std::string accountId = XmlTools::text(xml.find("cbc:ID", paymentMeans));

    const XmlNode endpoint = xml.find("cbc:EndpointID", block);
    if (!endpoint) {
        addError(XmlTools::notFoundText("cbc:EndpointID"));
        // The payment id goes back even without a supplier, because the document keeps it as its
        // structured communication.
        return std::pair<std::optional<ThirdParty>, std::string>{std::nullopt, paymentId};
    }
    const std::optional<std::string> registrationName = xml.getValue("cbc:RegistrationName", block);
    // A missing name is noted but does not stop the search, which goes by VAT number. A supplier
    // made from such a document would get an empty name.
    if (!registrationName) addError(xml.error);
    const auto read = [&](const char* name) { return XmlTools::text(xml.find(name, block)); };
    const std::string street = read("cbc:StreetName");
    const std::string street2 = read("cbc:AdditionalStreetName");
    const std::string city = read("cbc:CityName");
    const std::string zip = read("cbc:PostalZone");
    const std::string country = read("cbc:IdentificationCode");
    const std::string schemeId = XmlTools::attribute(endpoint, "schemeID").value_or("");

    // The nine arguments are all strings, so two of them swapped would still compile. Their order
    // has to follow the declaration, where the street comes last.
    Result<std::optional<ThirdParty>> found =
        _getSupplier(street2, city, country, XmlTools::text(endpoint), registrationName.value_or(""), accountId, zip,
                     schemeId, street);
    if (!found.ok()) return failure(found.error());
    return std::pair<std::optional<ThirdParty>, std::string>{std::move(found).value(), paymentId};
}

Result<std::optional<ThirdParty>> ProcessImportFromPeppol::_getSupplier(
    const std::string& additionalStreetName, const std::string& cityName, const std::string& countryCode,
    const std::string& endpointId, const std::string& registrationName, const std::string& accountId,
    const std::string& postalZone, const std::string& schemeId, const std::string& streetName) {
    const std::string vatCountry = _vatCountryCodeFromSchemeId(schemeId);
    // Without a country the endpoint id cannot be looked up as a VAT number, so no supplier is
    // searched or made, and the document goes on without one.
    if (vatCountry.empty()) {
        addError(TS::lArgs("3678^Unsupported schemeID {0} for VAT number", {schemeId}));
        return std::optional<ThirdParty>();
    }
    Result<std::optional<ThirdParty>> known = ThirdPartyLDAO::getByVatNumber(vatCountry, endpointId);
    if (!known.ok()) return failure(known.error());
    // A supplier already known is used as stored: the name, address and account number in the
    // document do not change it.
    if (known.value()) return known;

    Result<ThirdParty> made = ThirdPartyLDAO::create();
    if (!made.ok()) return failure(made.error());
    ThirdParty supplier = std::move(made).value();
    Result<std::string> code = ThirdPartyLDAO::getNewThirdPartyCode(registrationName);
    if (!code.ok()) return failure(code.error());
    supplier.thirdPartyCode = code.value();
    supplier.isSupplier = true;
    supplier.name = registrationName;
    supplier.vatNumber = endpointId;
    supplier.vatCountryCode = vatCountry;
    supplier.addrStreet = streetName;
    supplier.addrStreet2 = additionalStreetName;
    supplier.addrCity = cityName;
    supplier.addrZip = postalZone;
    supplier.addrCountryCode = countryCode;
    supplier.iban = accountId;
    // A refused save becomes a remark and the document goes on without a supplier, whereas a
    // failed lookup or creation above ends the document.
    if (std::string refused = ThirdPartyLDAO::save(supplier); !refused.empty()) {
        addError(refused);
        return std::optional<ThirdParty>();
    }
    return std::optional<ThirdParty>(std::move(supplier));
}

std::string ProcessImportFromPeppol::_vatCountryCodeFromSchemeId(const std::string& schemeId) {
    if (schemeId.empty()) return "";
    // Answered before the map is searched, so this scheme gives BE whatever code the map holds for
    // that country. For other schemes the first country with the same code is taken.
    if (schemeId == "9925") return "BE";
    for (const auto& [country, scheme] : Maps::countrySchemeID()) {
        if (scheme == schemeId) return country;
    }
    return "";
}

std::optional<DateTime> ProcessImportFromPeppol::_parseDate(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    // Splits at each hyphen and needs three whole numbers: "2024-03-15" gives 2024, 3 and 15,
    // while "2024-03" has only two parts and gives no date. An unreadable part ends the parsing at
    // once.
    std::vector<int64_t> parts;
    size_t start = 0;
    while (true) {
        const size_t dash = text->find('-', start);
        const std::string part = text->substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        std::optional<int64_t> value = NumericTools::parseInt(part);
        if (!value) return std::nullopt;
        parts.push_back(*value);
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    if (parts.size() != 3) return std::nullopt;
    // A day that no calendar has gives no date rather than one moved into the next month.
    if (parts[0] < 1 || parts[0] > 9999 || parts[1] < 1 || parts[1] > 12) return std::nullopt;
    // The casts come after the range test on year and month, so nothing is cut off and daysInMonth
    // gets a valid month. For February 2023 it gives 28, so "2023-02-29" is refused.
    const int year = static_cast<int>(parts[0]);
    const int month = static_cast<int>(parts[1]);
    if (parts[2] < 1 || parts[2] > daysInMonth(year, month)) return std::nullopt;
    return DateTime::local(year, month, static_cast<int>(parts[2]));
}

// --- The lines ---

std::string ProcessImportFromPeppol::_invoiceLines(XmlTools& xml, const Doc& doc) {
    const LineNames names = lineNamesOf(doc.journalType);
    // The rows go in as one transaction (one write to disk instead of one per row); a line that
    // ends the reading still keeps the rows made before it, so the answer leaves the unit as a
    // value and the unit always commits. Repeated after a lock, it starts again from the first line.
    std::string answer;
    const std::string error = UnitOfWork::run([&]() -> std::string {
        answer = _invoiceLinesInUnit(xml, doc, names.line, names.qty);
        return "";
    });
    // The unit's own error goes first. Otherwise the answer is the reason the lines ended early,
    // or empty when all of them became rows.
    return error.empty() ? answer : error;
}

std::string ProcessImportFromPeppol::_invoiceLinesInUnit(XmlTools& xml, const Doc& doc, const std::string& lineName,
                                                         const std::string& qtyName) {
    // Serves both as the position of the row and as the line number in messages. It starts at 1 as
    // in checkReceived, so both name the same line alike.
    int64_t rowOrder = 1;
    for (const XmlNode line : xml.findAll(lineName)) {
        Result<ReceivedLine> read = readReceivedLine(xml, line, qtyName, rowOrder);
        if (!read.ok()) return read.error();
        const ReceivedLine& r = read.value();
        // Rows made from earlier lines stay, and the lines after this one are not read. The text
        // ends up in the document's note.
        if (!r.missing.empty()) return r.missing;

        Result<DocRow> made = DocRowLDAO::create();
        if (!made.ok()) return made.error();
        DocRow row = std::move(made).value();
        row.doc_id = doc.id;
        row.journalId = doc.journalId;
        row.number = doc.number;
        row.rowOrder = rowOrder;
        row.name = r.name;
        // The received description, note and period share one field, in this order.
        row.comment = StringTools::concatenate({r.description, r.note, r.period}, "\n");
        row.qty = r.qty;
        row.amount = r.amount;
        row.unitPrice = r.unitPrice;
        if (r.adjusted) {
            LogService::warning(
                TS::lArgs("Line {0}: amount {1} does not match qty {2} * unit price {3}, adjusting unit price",
                          {rowOrder, fixed2(r.amount), fixed2(r.qty), fixed2(r.givenPrice)}));
        } else if (r.qty == 0 && std::abs(r.amount) > 0.01) {
            // Nothing to divide by: the line keeps the price it was given.
            LogService::warning(TS::lArgs("Line {0}: amount {1} with quantity 0, unit price {2} kept",
                                          {rowOrder, fixed2(r.amount), fixed2(r.unitPrice)}));
        }
        row.vatPc = r.vatPc;
        // Joins category and rate, so the same rate under two categories gives two different
        // codes.
        row.vatCode = "#" + r.categoryId + NumericTools::removeZeroDecimals(row.vatPc);
        if (std::string refused = DocRowLDAO::save(row, doc); !refused.empty()) return refused;
        ++rowOrder;
    }
    return "";
}

std::string ProcessImportFromPeppol::checkReceived(XmlTools& xml) {
    // The depth is tested first, before the lines and totals are searched. An empty answer means
    // that the document may be kept; nothing is stored by this method.
    if (const XmlNode deep = xml.firstDeeperThan(kMaxUblDepth)) {
        return TS::lArgs("3679^Element <{0}> inside <{1}> is nested deeper than {2} levels",
                         {XmlTools::prefix(deep) + XmlTools::localName(deep),
                          XmlTools::prefix(XmlTools::parent(deep)) + XmlTools::localName(XmlTools::parent(deep)),
                          static_cast<int64_t>(kMaxUblDepth)});
    }
    // The lines the rows will be made of, as the document's journal reads them.
    Result<std::optional<Journal>> journal = _getJournal(xml);
    if (!journal.ok()) return journal.error();
    const LineNames names = lineNamesOf(journal.value() ? journal.value()->type : std::string());
    double toPay = 0.0;
    int64_t number = 1;
    for (const XmlNode line : xml.findAll(names.line)) {
        Result<ReceivedLine> read = readReceivedLine(xml, line, names.qty, number++);
        if (!read.ok()) return read.error();
        // _invoiceLinesInUnit stops at this same line, so the ones after it never become rows and
        // their numbers need no check.
        if (!read->missing.empty()) break;
        // Absolute values keep opposite signs from cancelling out: lines of 9e12 and -9e12 without
        // VAT add up to 1.8e13 and are refused, though their sum is 0. A line of 100 at 21 percent
        // counts as 121.
        toPay += std::abs(read->amount) * (1.0 + read->vatPc / 100.0);
    }
    const Result<double> total =
        withinBound(toPay, TS::l("3680^The lines' <cbc:LineExtensionAmount> with their VAT, added up,"));
    if (!total.ok()) return total.error();
    for (const char* element : {"cbc:TaxExclusiveAmount", "cbc:TaxInclusiveAmount"}) {
        const std::optional<std::string> text = xml.getValue(element);
        if (!text) continue;
        if (Result<double> value = receivedNumber(element, 0, *text); !value.ok()) return value.error();
    }
    return "";
}

// --- The attachments ---

std::string ProcessImportFromPeppol::_cleanFilename(const std::string& fileName) {
    std::string clean;
    clean.reserve(fileName.size());
    for (const char c : fileName) {
        // Plain char may be signed, and the bytes of accented UTF-8 letters would then be negative
        // and fall under the test for control characters. As unsigned they pass, so such letters
        // survive, while "a/b:c" becomes "a_b_c".
        const auto u = static_cast<unsigned char>(c);
        const bool forbidden = c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                               c == '>' || c == '|' || u < 0x20 || u == 0x7f;
        clean += forbidden ? '_' : c;
    }
    if (StringTools::length(clean) > 60) clean = StringTools::left(clean, 60);
    return clean;
}

std::string ProcessImportFromPeppol::_additionalDocumentReferences(XmlTools& xml, const Doc& doc) {
    const std::vector<XmlNode> objects = xml.findAll("cbc:EmbeddedDocumentBinaryObject");
    if (objects.empty()) return "";
    fs::path attachDir;
    try {
        attachDir = FileTools::getDbDataAttachDirSync(SessionService::dbName());
    } catch (const std::exception& e) {
        return e.what();
    }
    // Part of the file name, so two attachments with the same name in one document do not
    // overwrite each other.
    int64_t counter = 1;
    for (const XmlNode object : objects) {
        const std::string fileName = XmlTools::attribute(object, "filename").value_or("");
        // The first attachment that cannot be taken ends the work: those before it stay stored,
        // and those after it are not looked at.
        if (fileName.empty()) return TS::l("3681^Attachment without filename");
        const std::string content = withoutBlanks(XmlTools::text(object));
        if (content.empty()) return TS::lArgs("3682^Attachment {0} is empty", {fileName});
        // Measured from the length of the text, so an oversized attachment is refused before it is
        // decoded.
        if (decodedSizeOf(content) > kMaxAttachmentBytes)
            return TS::lArgs("3683^Attachment {0} is larger than 20 MB", {fileName});

        // Only the last dot counts: "scan.2024.pdf" splits into "scan.2024" and ".pdf". The MIME
        // type helps only a name without any dot; it does not replace an extension that is not
        // accepted.
        const size_t dot = fileName.rfind('.');
        std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
        const std::string baseName = dot == std::string::npos ? fileName : fileName.substr(0, dot);
        const std::string mimeCode = XmlTools::attribute(object, "mimeCode").value_or("");
        if (extension.empty() && mimeCode.find("pdf") != std::string::npos) extension = ".pdf";
        if (!isAcceptedExtension(extension)) return TS::lArgs("3684^Attachment {0}: file type not accepted", {fileName});

        const std::string path = "UBL-IN-" + DocExtension::ref(doc) + "-" + std::to_string(counter) + "-" +
                                 _cleanFilename(baseName) + extension;
        const fs::path target = attachDir / path;
        // Tests the finished name, which also holds the document's reference, a part that
        // _cleanFilename did not treat. Appending an empty name and taking the parent drops a
        // trailing separator, so "/data/att" and "/data/att/" compare alike.
        if (!FileTools::isPlainName(path) || target.parent_path() != (attachDir / "").parent_path())
            return TS::lArgs("3685^Attachment {0}: file name not accepted", {fileName});

        Result<Attachment> made = AttachmentLDAO::create();
        if (!made.ok()) return made.error();
        Attachment attachment = std::move(made).value();
        attachment.path = path;
        // The record keeps the name as received for display, while path holds the cleaned and
        // numbered name of the file in the folder.
        attachment.name = baseName + extension;
        attachment.table = "DOCHEAD";
        attachment.key = DocExtension::keyAttachment(doc);
        attachment.type = "COMMON";

        // Used here for all accepted extensions, not only for PDF. The file is written before its
        // record, so a record is saved only once its file was written without an error.
        if (std::string e = FileTools::base64ToPdf(content, target.string()); !e.empty()) return e;
        if (std::string refused = AttachmentLDAO::save(attachment); !refused.empty()) {
            // No file without its record.
            std::error_code ignored;
            // The form with an error code does not throw, so the refusal of the record is what
            // gets reported even if the file cannot be removed.
            fs::remove(target, ignored);
            return refused;
        }
        ++counter;
    }
    return "";
}

}  // namespace neska
