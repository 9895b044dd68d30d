/*
 * Writes a sales invoice or credit note as UBL XML for Peppol BIS Billing 3.0. getVersion30 clears
 * the working state, lets _init settle kind and currency, works out the VAT breakdown and the
 * lines, then appends one section after another to a pugixml tree and serialises it. The sections
 * share members, so their order counts twice: for the UBL schema, and because _delivery reads
 * customerParty and _paymentMeans reads supplierParty, both filled by the party sections.
 * Exceptions raised while building become the error text of the returned pair.
 */
#include "logic/invoice/ubl/ubl3.h"
#include "logic/invoice/ubl/ubl_namespaces.h"

#include <pugixml.hpp>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "base/services/file_tools.h"
#include "base/services/log_service.h"
#include "base/services/session_service.h"
#include "base/services/translation_service.h"
#include "base/tools/date_time.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/stack_trace.h"
#include "base/tools/string_tools.h"
#include "logic/services/settings/settings_company.h"
#include "logic/services/settings_service.h"
#include "model/om_api/journal.h"
#include "store/dao_client/bridge/dbf_tools.h"
#include "store/dao_client/doc_ldao.h"
#include "store/dao_client/doc_pdf_hooks.h"
#include "store/dao_client/doc_row_ldao.h"
#include "store/dao_client/lookup_code_ldao.h"
#include "store/dao_client/lookup_codes/currency_ldao.h"
#include "store/dao_client/lookup_table_ldao.h"
#include "store/dao_client/third_party_ldao.h"
#include "store/dao_sqlite/sqlite_record_map.h"

namespace neska {

namespace {

// A receiver selects its validation rules by these two identifiers and compares them as whole
// strings, so they must stay exact to the character.
constexpr const char* kCustomizationId =
    "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0";
constexpr const char* kProfileId = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";

// Turns a failed Result into an exception, which lets the section code read straight through.
// getVersion30 and the two party readers catch it and turn it back into a text.
template <class T>
T take(Result<T> result) {
    if (!result.ok()) throw std::runtime_error(result.error());
    return std::move(result).value();
}

std::string digits(int64_t value) { return std::to_string(value); }

std::string ublDate(const DateTime& date) { return date.format("yyyy-MM-dd"); }

// Used for the document's own ID, for its PDF and for the invoice a credit note refers to. The
// forms must stay equal or the reference finds nothing: journal "V1" and number 27 give "V1-27".
std::string docNumberId(const std::string& journalId, int64_t number) { return journalId + "-" + digits(number); }

// The part after the last "\" or "/".
std::string plainFileName(const std::string& path) {
    // Both separators count on every platform, so "C:\docs\a.pdf" also gives "a.pdf" where "\" is
    // no separator of the system.
    const size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// A failed read throws; a stored value that is no text gives the default.
std::string readText(const std::string& key, const std::string& def = "") {
    DynValue value = take(SettingsService::readSettingIsolateSync(key, DynValue(def)));
    return value.isString() ? value.asString() : def;
}

// The length of the well-formed UTF-8 sequence at the start of the text and its code point, or 0
// where the bytes form none (a stray, overlong or truncated sequence, or a surrogate).
size_t utf8Sequence(std::string_view text, char32_t& codePoint) {
    // The text must not be empty: its first byte is read without a test.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t size = 0;
    // The bounds of the second byte. Some lead bytes narrow them below, which is how overlong
    // forms, surrogates and values past the last code point are refused.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // The range starts at C2 because C0 and C1 could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        // E0 must be followed by at least A0 (U+0800, the first that needs three bytes), and ED by
        // at most 9F (U+D7FF, the last before the surrogates).
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        // F0 90 starts at U+10000 and F4 8F ends at U+10FFFF, the last code point.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Has to come before the continuation bytes are read, which would otherwise lie past the end
    // of the text.
    if (text.size() < size) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < size; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. For E2 82 AC it leaves 2, then 2 << 6 | 0x02 = 0x82, then 0x82 << 6 | 0x2C = 0x20AC,
    // the euro sign.
    codePoint = lead & (0x7F >> size);
    for (size_t i = 1; i < size; ++i) codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    return size;
}

}  // namespace

// --- XML primitives ---

namespace {

// Whether the character may stand in an XML 1.0 text.
bool isXmlChar(char32_t c) { return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF); }

}  // namespace

bool Ubl3::isXmlText(std::string_view text) {
    const size_t n = text.size();
    // Eight bytes at a time while they are all printable ASCII: no byte below 0x20 nor above 0x7F;
    // the eight that hold another one are read character by character.
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            uint64_t word = 0;
            // memcpy reads eight bytes from any address without an alignment demand. Their order
            // in the word does not matter, as each byte gets the same test.
            std::memcpy(&word, text.data() + i, 8);
            // Subtracting 0x20 sets the high bit of a byte below it, and "| word" adds the bytes
            // from 0x80 up: 0x41 gives 0x21 and passes, 0x0A gives 0xEA and stops. A borrow can
            // mark a neighbour wrongly, but only beside a byte that is marked anyway, and the slow
            // loop then decides.
            if (((((word - kOnes * 0x20) & ~word) | word) & kHigh) == 0) {
                i += 8;
                continue;
            }
        }
        // The end only says when to go back to the fast path. A sequence that starts before it is
        // read from the whole remaining text, so it is not cut at the block's edge and i may pass
        // end.
        for (const size_t end = std::min(n, i + 8); i < end;) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c < 0x80) {
                ++i;
                continue;
            }
            char32_t codePoint = 0;
            const size_t size = utf8Sequence(text.substr(i), codePoint);
            if (size == 0 || !isXmlChar(codePoint)) return false;
            i += size;
        }
    }
    return true;
}

namespace {

// The text as xmlCharacters gives it: the text itself when it needs no cleaning, else the cleaned
// copy held in `cleaned`.
std::string_view cleanText(std::string_view text, std::string& cleaned) {
    // The result points into text or into cleaned, so both must live as long as it is used. The
    // common case needs no copy.
    if (Ubl3::isXmlText(text)) return text;
    cleaned = Ubl3::xmlCharacters(std::string(text));
    return cleaned;
}

// "prefix:name" in a buffer of the caller's: the element names are short literals.
class PrefixedName {
public:
    PrefixedName(const char* prefix, const char* name) {
        const size_t p = std::strlen(prefix);
        const size_t n = std::strlen(name);
        // At most 63 characters fit, as the copy of n + 1 bytes below brings the closing zero
        // along.
        if (p + n < sizeof(inPlace_)) {
            std::memcpy(inPlace_, prefix, p);
            std::memcpy(inPlace_ + p, name, n + 1);
            text_ = inPlace_;
        } else {
            long_ = std::string(prefix) + name;
            text_ = long_.c_str();
        }
    }
    const char* c_str() const { return text_; }

private:
    // text_ may point into this very object, so a copied or moved PrefixedName would point at the
    // old one. It is meant as a temporary within one call.
    char inPlace_[64];
    std::string long_;
    const char* text_ = nullptr;
};

}  // namespace

// Bytes that are no UTF-8 become the replacement character, so that a damaged text still sends and
// shows where it was damaged; the characters XML 1.0 forbids are left out.
std::string Ubl3::xmlCharacters(const std::string& text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::string_view rest(text);
    while (!rest.empty()) {
        char32_t c = 0;
        const size_t size = utf8Sequence(rest, c);
        if (size == 0) {
            out += kReplacement;
            // Only one byte is skipped, so that a valid character right after the damage is kept:
            // E2 82 41 gives two replacement characters and then "A".
            rest.remove_prefix(1);
            continue;
        }
        if (isXmlChar(c)) out.append(rest.data(), size);
        rest.remove_prefix(size);
    }
    return out;
}

// What a receiver's parser would say of the text: empty when it is well-formed XML, else where and
// why it is not.
std::string Ubl3::wellFormedError(const std::string& text) {
    // fromRawData does not copy, so the reader works directly on text, which has to stay unchanged
    // until the reader is gone.
    QXmlStreamReader reader(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    while (!reader.atEnd()) reader.readNext();
    if (!reader.hasError()) return "";
    return TS::lArgs("2881^The UBL text is not well-formed XML (line {0}, column {1}: {2}); it is not sent",
                     {DynValue(static_cast<int64_t>(reader.lineNumber())),
                      DynValue(static_cast<int64_t>(reader.columnNumber())),
                      DynValue(reader.errorString().toStdString())});
}

// The node is appended at the end of its parent at once, so the order of the calls is the order of
// the elements. Each one that may stay empty needs its _cacEnded after its children.
pugi::xml_node Ubl3::_cacBegin(pugi::xml_node parent, const char* name) {
    return parent.append_child(PrefixedName("cac:", name).c_str());
}

// An aggregate that stayed empty is not written (no empty element anywhere).
void Ubl3::_cacEnded(pugi::xml_node node) {
    // Inner nodes must be ended before outer ones, so that emptiness travels upwards: an address
    // without any value first loses its Country and is then removed itself. The handle is not
    // usable after the removal.
    if (!node.first_child()) node.parent().remove_child(node);
}

void Ubl3::_cbcValue(pugi::xml_node parent, const char* name, std::string_view value,
                     std::initializer_list<std::pair<const char*, std::string_view>> param) {
    std::string cleaned;
    const std::string_view text = cleanText(value, cleaned);
    // Tested after the cleaning: a value made up of forbidden characters only would otherwise
    // leave an empty element. Attributes are dropped in the same way, without their element.
    if (text.empty()) return;
    pugi::xml_node node = parent.append_child(PrefixedName("cbc:", name).c_str());
    for (const auto& [attribute, attributeValue] : param) {
        std::string cleanedAttribute;
        const std::string_view clean = cleanText(attributeValue, cleanedAttribute);
        if (!clean.empty()) node.append_attribute(attribute).set_value(clean.data(), clean.size());
    }
    node.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
}

void Ubl3::_cbcAmount(pugi::xml_node parent, const char* name, double value) const {
    // The currency comes from the member that _init fills, so no amount can be written before it
    // has run.
    _cbcValue(parent, name, formatAmount(value), {{"currencyID", currencyCode}});
}

int Ubl3::amountDecimals() const {
    // Held between 0 and 2: a currency with three decimals is written with two, a negative setting
    // with none.
    const int64_t d = currency.decimalsAmount;
    return d < 0 ? 0 : (d > 2 ? 2 : static_cast<int>(d));
}

double Ubl3::roundAmount(double value) const {
    // -0.004 rounds to -0.0, which compares equal to 0.0 and is therefore replaced by the plain
    // zero.
    const double rounded = NumericTools::toDouble(value, amountDecimals());
    return rounded == 0.0 ? 0.0 : rounded;  // no "-0"
}

std::string Ubl3::formatAmount(double value) const { return NumericTools::formatFixed(roundAmount(value), amountDecimals()); }

std::string Ubl3::formatQuantity(double value) {
    double rounded = NumericTools::toDouble(value, 6);
    // Not idle: -0.0 equals 0.0, so this assignment removes the sign.
    if (rounded == 0.0) rounded = 0.0;
    return NumericTools::removeZeroDecimals(rounded, 6);
}

// --- The document ---

std::pair<std::string, std::string> Ubl3::getVersion30() {
    // The object may be used for several calls. Emptying everything first also covers a run that
    // fails before the breakdown or the lines are filled, and outputSizeHint_ is only ever added
    // to.
    xml.clear();
    errorText.clear();
    workingBases.clear();
    lines_.clear();
    outputSizeHint_ = 0;
    taxSubTotals_.clear();
    vatCategories_.clear();
    pugi::xml_document xdoc;
    // The run reads at one moment: each list count of the folder is asked once, not per row.
    RecordReadBatch batch;
    try {
        // Must come first: isInvoice, currencyCode and currency steer the sections and the
        // rounding of the amounts.
        _init();
        const std::string type = _docType();
        if (doc.number < 1)
            throw std::runtime_error(TS::lArgs("2808^The document {0} has no number yet: it cannot be sent to Peppol",
                                               {DynValue(DocLDAO::getJnlNumber(doc))}));
        if (!doc.journal()) throw std::runtime_error("The journal '" + doc.journalId + "' of the document is not found");

        // The breakdown and the lines come first: the parties and the delivery depend on their categories.
        taxSubTotals_ = take(_getTaxSubTotals(doc));
        // Fills lines_, which the category check below and the line output further down read.
        _prepareLines();
        // A single "O" in the breakdown, a line or the discount line is enough. _party then leaves
        // out the tax scheme of both parties, so this has to be settled before they are written.
        hasCategoryO_ = false;
        for (const auto& [key, sub] : taxSubTotals_)
            if (sub.categoryId == "O") hasCategoryO_ = true;
        for (const Line& line : lines_)
            if (line.category == "O") hasCategoryO_ = true;
        if (discountLine_ && discountLine_->category == "O") hasCategoryO_ = true;

        pugi::xml_node decl = xdoc.append_child(pugi::node_declaration);
        decl.append_attribute("version").set_value("1.0");
        // Has to agree with the encoding given to save at the end.
        decl.append_attribute("encoding").set_value("UTF-8");
        pugi::xml_node root = xdoc.append_child(type.c_str());
        root.append_attribute("xmlns:cac").set_value(kUblAggregateNamespace.c_str());
        root.append_attribute("xmlns:cbc").set_value(kUblBasicNamespace.c_str());
        // The default namespace depends on the document type, while the two prefixed ones are the
        // same for both.
        root.append_attribute("xmlns").set_value(ublDocumentNamespace(type).c_str());

        // From here on the calls follow the element sequence of the UBL schema. Moving one makes
        // the document invalid even when all its values are right.
        _cbcValue(root, "CustomizationID", kCustomizationId);
        _cbcValue(root, "ProfileID", kProfileId);
        _cbcValue(root, "ID", docNumberId(doc.journalId, doc.number));
        if (doc.date) _cbcValue(root, "IssueDate", ublDate(*doc.date));
        // Only an invoice with something left to pay gets a due date; the credit note of UBL has
        // no such element at this place.
        if (isInvoice && doc.amountToPay > 0.0) {
            std::optional<DateTime> due = doc.dueDate;
            // Without a due date of its own the invoice is due after 604800 seconds, seven days of
            // 86400: dated the 1st, it is due on the 8th.
            if (!due && doc.date) due = doc.date->addSeconds(604800);
            if (due) _cbcValue(root, "DueDate", ublDate(*due));
        }
        // The element is named after the type, InvoiceTypeCode or CreditNoteTypeCode. 380 and 381
        // are the standard codes for a commercial invoice and a credit note.
        _cbcValue(root, (type + "TypeCode").c_str(), isInvoice ? "380" : "381");
        _cbcValue(root, "Note", doc.comment.value_or(""));
        _cbcValue(root, "DocumentCurrencyCode", currencyCode);
        _cbcValue(root, "BuyerReference", doc.yourReference);
        _orderReference(root);
        _billingReference(root);
        _attachments(root);
        _accountingSupplierParty(root);
        _accountingCustomerParty(root);
        _delivery(root);
        _paymentMeans(root);
        _taxTotal(root);
        _legalMonetaryTotal(root);
        // Raised before each use, so lines count from 1 without gaps, and the early payment
        // discount gets the number after the last one.
        int64_t lineNumber = 0;
        for (const Line& line : lines_) _invoiceLine(root, line, ++lineNumber);
        _invoiceLineForEarlyPaymentDiscount(root, lineNumber + 1);
    } catch (const std::exception& e) {
        // The tree keeps what was built up to the failure and is still serialised below. Callers
        // have to go by the error text, not by whether there is any XML.
        errorText = TS::lArgs("2810^Error generating UBL3:\n{0}", {DynValue(std::string(e.what()))});
        LogService::info(errorText + "\n\n" + currentStackTrace());
    }
    // Straight into the answer's own buffer, without a stream's copies.
    struct StringWriter : pugi::xml_writer {
        std::string& text;
        explicit StringWriter(std::string& into) : text(into) {}
        void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    };
    xml.clear();
    // An estimate that avoids regrowing the string: ten lines without attachments reserve 900 * 10
    // + 8192 = 17192 bytes. Too low a value costs time, not correctness.
    xml.reserve(outputSizeHint_ + 900 * lines_.size() + 8192);
    StringWriter writer(xml);
    xdoc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    // A receiver rejects a text its parser cannot read: such a text is never handed over as written.
    // The element and attribute names are this writer's own, and pugixml escapes the markup
    // characters of every value and closes what it opens: what the records, the settings and the
    // files put in can still break the text only by a byte that is no UTF-8 or a character XML
    // forbids. The whole text is looked through for those (reading it back with a parser would
    // take three times as long as the writing); where one is found, the parser says where.
    if (errorText.empty() && !isXmlText(xml)) {
        std::string error = wellFormedError(xml);
        // The parser may accept what isXmlText refuses. The document is then still held back, with
        // this general reason.
        if (error.empty()) error = "The UBL text holds a byte that is no UTF-8 or a character XML does not allow; it is not sent";
        errorText = TS::lArgs("2810^Error generating UBL3:\n{0}", {DynValue(error)});
        LogService::error(errorText);
    }
    // The text of megabytes is handed over, not copied: the writer is dropped after this call.
    return {std::move(xml), errorText};
}

void Ubl3::_init() {
    isInvoice = doc.journalType == "CI";
    currencyCode = doc.currencyCode;
    std::shared_ptr<const Journal> journal = doc.journal();
    const std::string prefix = journal ? journal->bookingCompany : std::string();
    // The document's own currency comes first, then the company's setting, then the base currency.
    // Without a journal the prefix is empty, and getVersion30 reports the missing journal
    // afterwards.
    if (currencyCode.empty()) currencyCode = readText(SettingsCompany::keyCurrency(prefix));
    if (currencyCode.empty()) currencyCode = CurrencyLDAO::createBaseCurrency().code;
    // An ISO code, whatever case it was typed in.
    currencyCode = StringTools::toUpper(StringTools::trim(currencyCode));
    std::optional<Currency> found = take(CurrencyLDAO::getByCode(currencyCode));
    // For an unknown code the base currency only lends its record, with two decimals; currencyCode
    // keeps the document's code, and that is what the amounts state.
    currency = found ? *found : CurrencyLDAO::createBaseCurrency();
    if (!found) currency.decimalsAmount = 2;
}

// The answer serves as root element name and as the first part of the type code's name, so it must
// be spelled as UBL does.
std::string Ubl3::_docType() const {
    if (doc.journalType == "CI") return "Invoice";
    if (doc.journalType == "CC") return "CreditNote";
    throw std::runtime_error("Unsupported document type '" + doc.journalType + "'");
}

// --- References ---

void Ubl3::_orderReference(pugi::xml_node root) {
    // The setting matters only when the document has a reference of its own. If it is on,
    // BuyerReference alone carries that reference and no order is looked up.
    if (!doc.yourReference.empty()) {
        DynValue only = take(SettingsService::readSettingIsolateSync("UBL_USEALWAYS_REFDOCHEAD", DynValue(false)));
        if (only.isBool() && only.asBool()) return;
    }
    const std::vector<int64_t> orders = take(DocLDAO::getOrderNumbersOfInvoice(doc));
    // Only one order can be named, so orders 12 and 15 give "12". "NA" is written when there is
    // neither an order nor a reference, because Peppol demands one of the two.
    if (!orders.empty())
        _orderReferenceAdd(root, digits(orders.front()));
    else if (doc.yourReference.empty())
        _orderReferenceAdd(root, "NA");
}

void Ubl3::_orderReferenceAdd(pugi::xml_node root, const std::string& id) {
    pugi::xml_node ref = _cacBegin(root, "OrderReference");
    _cbcValue(ref, "ID", id);
    _cacEnded(ref);
}

void Ubl3::_billingReference(pugi::xml_node root) {
    if (isInvoice) return;
    // A credit note may credit several invoices; each gets its own BillingReference.
    for (const Doc& credited : take(DocLDAO::getByJournalId2Number2(doc.journalId, doc.number)))
        _billingReferenceAdd(root, credited);
}

// The credited invoice is named by the ID it was sent with; one without a number was never sent.
void Ubl3::_billingReferenceAdd(pugi::xml_node root, const Doc& credited) {
    if (credited.number < 1) return;
    pugi::xml_node billing = _cacBegin(root, "BillingReference");
    pugi::xml_node ref = _cacBegin(billing, "InvoiceDocumentReference");
    _cbcValue(ref, "ID", docNumberId(credited.journalId, credited.number));
    if (credited.date) _cbcValue(ref, "IssueDate", ublDate(*credited.date));
    _cacEnded(ref);
    _cacEnded(billing);
}

// --- Attachments ---

Result<std::string> Ubl3::getPdf() {
    // A PDF that came with the document is used as it is, and none is drawn.
    const std::string packaged = DbfTools::getPdfFromDbf(doc);
    if (!packaged.empty()) return packaged;
    std::string error;
    bool made = false;
    // Where the journal's layout is a receipt printer on the network, the document would be
    // printed instead: the attached PDF is drawn with the default layout.
    if (!SessionService::isDbLocalOnly() && !SessionService::isDbDbf()) {
        std::shared_ptr<const Journal> journal = doc.journal();
        if (journal && !journal->layouts.empty() && !journal->layouts.front().empty()) {
            Result<int64_t> tableId = LookupTableLDAO::getTableIdSync("INVOICE_LAYOUT", false);
            if (!tableId.ok()) return failure(tableId.error());
            // An id of 0 is treated as "no layout table" and leaves the drawing to createPdf
            // below.
            if (tableId.value() != 0) {
                Result<std::optional<LookupCode>> code =
                    LookupCodeLDAO::getByTableIdCodeSyncStatic(tableId.value(), journal->layouts.front());
                if (!code.ok()) return failure(code.error());
                if (DocLDAO::_isNetworkReceiptPrinter(code.value())) {
                    // The hooks are filled in elsewhere at run time and have to be tested before
                    // they are called.
                    if (!DocPdfHooks::templateText || !DocPdfHooks::firstTemplateName)
                        return failure(DocPdfHooks::kNotInstalled);
                    error = DocLDAO::createPdfWithTemplateFile(doc, DocPdfHooks::templateText(""),
                                                               DocPdfHooks::firstTemplateName());
                    made = true;
                }
            }
        }
    }
    // The flag is needed because an empty error can mean either "drawn without trouble" or "not
    // drawn yet".
    if (!made) error = DocLDAO::createPdf(doc);
    if (!error.empty()) return failure(error);
    return DocLDAO::getFileNamePdf(doc);
}

std::string Ubl3::_getPeppolCompliantMimeType(const std::string& fileName) {
    const std::string lower = StringTools::toLower(fileName);
    const size_t dot = lower.rfind('.');
    // Only the part after the last dot counts, so "a.b.PDF" is a PDF. A name without a dot is
    // compared as a whole.
    const std::string ext = dot == std::string::npos ? lower : lower.substr(dot + 1);
    if (ext == "pdf") return "application/pdf";
    if (ext == "csv") return "text/csv";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "png") return "image/png";
    if (ext == "xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (ext == "ods") return "application/vnd.oasis.opendocument.spreadsheet";
    // The empty answer makes _attachment leave the file out; it is no error.
    return "";
}

void Ubl3::_attachments(pugi::xml_node root) {
    // The PDF is not optional: if it cannot be made, the exception ends the whole document.
    const std::string pdf = take(getPdf());
    _attachment(root, pdf, docNumberId(doc.journalId, doc.number));
    // A list set by the caller replaces the stored attachments altogether, even when it is empty.
    const std::vector<Attachment> list = attachments ? *attachments : DbfTools::getDocAttachmentsToSend(doc);
    for (const Attachment& a : list) _attachment(root, a.path.value_or(""), a.name);
}

void Ubl3::_attachment(pugi::xml_node root, const std::string& path, const std::string& name) {
    // A missing file, an unsuitable name, a type that is not accepted or an empty file is skipped
    // without a message. Only a file that exists but cannot be read stops the document.
    if (path.empty() || !FileTools::fileExists(path)) return;
    const std::string fileName = plainFileName(path);
    if (!FileTools::isPlainName(fileName)) return;
    const std::string mimeType = _getPeppolCompliantMimeType(fileName);
    if (mimeType.empty()) return;
    auto [bytes, error] = FileTools::fileToString(path);
    if (!error.empty()) throw std::runtime_error(error);
    // An empty file would give an empty element.
    if (bytes.empty()) return;
    pugi::xml_node ref = _cacBegin(root, "AdditionalDocumentReference");
    _cbcValue(ref, "ID", name.empty() ? fileName : name);
    pugi::xml_node attachment = _cacBegin(ref, "Attachment");
    pugi::xml_node object = attachment.append_child("cbc:EmbeddedDocumentBinaryObject");
    object.append_attribute("mimeCode").set_value(mimeType.c_str());
    object.append_attribute("filename").set_value(xmlCharacters(fileName).c_str());
    // Base64 holds no character to clean: set as it is, a file of megabytes is not copied again.
    const std::string base64 = StringTools::encodeBase64(bytes);
    // The raw bytes are released before the tree takes its own copy of the Base64 text, which
    // keeps the peak memory down for large files.
    bytes.clear();
    bytes.shrink_to_fit();
    object.append_child(pugi::node_pcdata).set_value(base64.c_str(), base64.size());
    // Base64 grows by a third, so a file of 3,000,000 bytes adds 4,000,000 characters to the space
    // getVersion30 reserves.
    outputSizeHint_ += base64.size();
    _cacEnded(ref);
}

// --- Parties ---

Result<std::string> Ubl3::getPeppolSchemeID(const Party& party) {
    // The scheme hangs on the VAT country, so an empty country and a country without a scheme get
    // separate messages, each naming what has to be filled in.
    if (party.vatCountryCode.empty())
        return failure(TS::lArgs("2812^The country/VAT country is empty for '{0}'", {DynValue(party.name)}));
    const std::string scheme = ThirdPartyLDAO::getPeppolSchemeID(party.vatCountryCode);
    if (scheme.empty())
        return failure(TS::lArgs("2813^{0}, VAT country '{1}': no PEPPOL schemeID is define. Complete the schemeID "
                                 "(4 digits) in the country table.",
                                 {DynValue(party.name), DynValue(party.vatCountryCode)}));
    return scheme;
}

Result<Party> Ubl3::getSupplierParty() {
    std::shared_ptr<const Journal> journal = doc.journal();
    if (!journal) return failure("The journal '" + doc.journalId + "' of the document is not found");
    return getSupplierPartyFromCompanySettings(journal->bookingCompany);
}

Result<Party> Ubl3::getSupplierPartyFromCompanySettings(const std::string& companyPrefix) {
    try {
        const std::string& p = companyPrefix;
        Party party;
        party.name = readText(SettingsCompany::keyName(p));
        party.registrationName = party.name;
        party.streetName = readText(SettingsCompany::keyAddress(p));
        party.postalZone = readText(SettingsCompany::keyZip(p));
        party.cityName = readText(SettingsCompany::keyCity(p));
        party.vatCountryCode = SettingsCompany::getVatCountryCode(p);
        // The company's address has no country setting of its own here; the VAT country stands for
        // both.
        party.countryCode = party.vatCountryCode;
        party.vatNumber = SettingsCompany::getVatNumber(p);
        party.isSubjectToVat = true;
        party.endpointId = party.vatNumber;
        // Reads the name and the VAT country of party, so both must be set before this call.
        party.schemeId = take(getPeppolSchemeID(party));
        party.email = readText(SettingsCompany::keyEmail(p));
        party.telephone = readText(SettingsCompany::keyPhone(p));
        party.iban = readText(SettingsCompany::keyIban(p));
        return party;
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

Result<Party> Ubl3::getCustomerParty(const ThirdParty& t) {
    try {
        Party party;
        party.name = t.name;
        party.registrationName = t.name;
        party.streetName = t.addrStreet;
        party.additionalStreetName = t.addrStreet2;
        party.postalZone = t.addrZip;
        party.cityName = t.addrCity;
        // Codes are kept as they were typed; the receivers know them in upper case only.
        party.countryCode = StringTools::toUpper(StringTools::trim(t.addrCountryCode));
        party.isSubjectToVat = ThirdPartyLDAO::isCustomerSubjectToVat(t);
        party.vatCountryCode = StringTools::toUpper(StringTools::trim(ThirdPartyLDAO::getVatCountryCode(t)));
        party.vatNumber = ThirdPartyLDAO::getVatNumber(t);
        if (!t.peppolGln.empty()) {
            // The field may hold "scheme/id": "0208/0123456789" gives scheme 0208 and id
            // 0123456789. A plain number has no second part and goes out under 0088.
            const std::vector<std::string> parts = StringTools::split(t.peppolGln, "/");
            if (parts.size() == 2 && parts[0].size() == 4 && StringTools::isOnlyDigits(parts[0]) &&
                StringTools::length(parts[1]) >= 6) {
                party.schemeId = parts[0];
                party.endpointId = parts[1];
            } else {
                party.schemeId = "0088";
                party.endpointId = t.peppolGln;
            }
        } else {
            // Without an own id or a VAT number there is no address, only a country code.
            if (!t.peppolEndpointID.empty() || !party.vatNumber.empty()) {
                // Otherwise endpointId and schemeId both stay empty. This function still succeeds,
                // and _checkParty refuses the party later with a message the user can act on.
                party.endpointId = ThirdPartyLDAO::getThirdEndPointId(t);
                party.schemeId = take(getPeppolSchemeID(party));
            }
        }
        party.contactName = t.contactName;
        party.email = t.email;
        party.telephone = t.addrPhone;
        party.iban = t.iban;
        return party;
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

// Parties that a receiver could not address or name are refused rather than written half.
void Ubl3::_checkParty(const Party& party, bool supplier) const {
    // Called before the party's first node is appended. Without this check _cbcValue would
    // silently drop the empty values and leave a party without a name or an address.
    if (StringTools::trim(party.name).empty())
        throw std::runtime_error(supplier ? TS::l("2811^The company name is empty in the 'settings / company data'")
                                          : TS::l("2814^The customer of the document has no name"));
    if (StringTools::trim(party.endpointId).empty() || party.schemeId.empty())
        throw std::runtime_error(TS::lArgs("2880^'{0}' has no Peppol address: complete its Peppol ID or its VAT number",
                                           {DynValue(party.name)}));
    if (party.countryCode.empty())
        throw std::runtime_error(TS::lArgs("2812^The country/VAT country is empty for '{0}'", {DynValue(party.name)}));
}

void Ubl3::_accountingSupplierParty(pugi::xml_node root) {
    // Kept in a member because _paymentMeans takes the bank account from it later.
    supplierParty = take(getSupplierParty());
    _checkParty(supplierParty, true);
    pugi::xml_node node = _cacBegin(root, "AccountingSupplierParty");
    _party(node, supplierParty);
    _cacEnded(node);
}

void Ubl3::_accountingCustomerParty(pugi::xml_node root) {
    // Without an id, or when the record is not found, this stays an empty customer, whose missing
    // name _checkParty then reports.
    ThirdParty thirdParty;
    if (!doc.thirdPartyId.empty()) {
        std::optional<ThirdParty> found = take(ThirdPartyLDAO::getByThirdPartyIdSync(doc.thirdPartyId));
        if (found) thirdParty = *found;
    }
    // Kept in a member, as _delivery reads its country.
    customerParty = take(getCustomerParty(thirdParty));
    _checkParty(customerParty, false);
    pugi::xml_node node = _cacBegin(root, "AccountingCustomerParty");
    _party(node, customerParty);
    _cacEnded(node);
}

void Ubl3::_party(pugi::xml_node parent, const Party& party) {
    pugi::xml_node p = _cacBegin(parent, "Party");
    _cbcValue(p, "EndpointID", party.endpointId, {{"schemeID", party.schemeId}});
    pugi::xml_node name = _cacBegin(p, "PartyName");
    _cbcValue(name, "Name", party.name);
    _cacEnded(name);
    pugi::xml_node address = _cacBegin(p, "PostalAddress");
    _cbcValue(address, "StreetName", party.streetName);
    _cbcValue(address, "AdditionalStreetName", party.additionalStreetName);
    _cbcValue(address, "CityName", party.cityName);
    _cbcValue(address, "PostalZone", party.postalZone);
    pugi::xml_node country = _cacBegin(address, "Country");
    _cbcValue(country, "IdentificationCode", party.countryCode);
    _cacEnded(country);
    _cacEnded(address);
    // A VAT id is not stated on a document outside the scope of VAT; a country code alone is no id.
    const std::string vatId = party.vatNumber.empty() ? std::string() : party.vatCountryCode + party.vatNumber;
    // Besides a VAT number this needs a party subject to VAT and a document without category "O";
    // hasCategoryO_ must be final by now.
    if (party.isSubjectToVat && !hasCategoryO_ && !vatId.empty()) {
        pugi::xml_node scheme = _cacBegin(p, "PartyTaxScheme");
        _cbcValue(scheme, "CompanyID", vatId);
        pugi::xml_node tax = _cacBegin(scheme, "TaxScheme");
        _cbcValue(tax, "ID", "VAT");
        _cacEnded(tax);
        _cacEnded(scheme);
    }
    pugi::xml_node legal = _cacBegin(p, "PartyLegalEntity");
    _cbcValue(legal, "RegistrationName", party.registrationName);
    // Not tied to the condition above: the legal entity carries the number whenever there is one.
    _cbcValue(legal, "CompanyID", vatId);
    _cacEnded(legal);
    pugi::xml_node contact = _cacBegin(p, "Contact");
    _cbcValue(contact, "Name", party.contactName);
    _cbcValue(contact, "Telephone", party.telephone);
    _cbcValue(contact, "ElectronicMail", party.email);
    // All three values are optional, so a party without any contact data loses the whole Contact
    // here.
    _cacEnded(contact);
    _cacEnded(p);
}

// An intra-community supply states where and when the goods went.
void Ubl3::_delivery(pugi::xml_node root) {
    bool intraCommunity = false;
    // One subtotal of category "K" is enough; documents without one get no Delivery at all.
    for (const auto& [key, sub] : taxSubTotals_)
        if (sub.categoryId == "K") intraCommunity = true;
    if (!intraCommunity) return;
    pugi::xml_node delivery = _cacBegin(root, "Delivery");
    if (doc.date) _cbcValue(delivery, "ActualDeliveryDate", ublDate(*doc.date));
    pugi::xml_node location = _cacBegin(delivery, "DeliveryLocation");
    pugi::xml_node address = _cacBegin(location, "Address");
    pugi::xml_node country = _cacBegin(address, "Country");
    // Taken from the customer's address, so _accountingCustomerParty has to run before this.
    _cbcValue(country, "IdentificationCode", customerParty.countryCode);
    _cacEnded(country);
    _cacEnded(address);
    _cacEnded(location);
    _cacEnded(delivery);
}

void Ubl3::_paymentMeans(pugi::xml_node root) {
    pugi::xml_node means = _cacBegin(root, "PaymentMeans");
    _cbcValue(means, "PaymentMeansCode", "1");
    _cbcValue(means, "PaymentID", DocLDAO::getStructuredCommunication(doc));
    std::string iban = supplierParty.iban;
    // Works on a copy and removes the usual separators, as the account has to be stated without
    // them: "AB12 3456-7890" becomes "AB1234567890".
    std::erase_if(iban, [](char c) { return c == '/' || c == '.' || c == '-' || c == ',' || c == ' '; });
    // An IBAN that was empty or held only separators gives no account; PaymentMeans itself stays,
    // because its code is always written.
    if (!iban.empty()) {
        pugi::xml_node account = _cacBegin(means, "PayeeFinancialAccount");
        _cbcValue(account, "ID", iban);
        _cacEnded(account);
    }
    _cacEnded(means);
}

}  // namespace neska
