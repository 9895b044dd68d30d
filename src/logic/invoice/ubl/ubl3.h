#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tools/result.h"
#include "model/om_api/attachment.h"
#include "model/om_api/doc.h"
#include "model/om_api/doc_row.h"
#include "model/om_api/third_party.h"
#include "model/om_client/currency.h"

namespace pugi {
class xml_node;
}

namespace neska {

// One party of the UBL document, as the writer reads it from the company settings or the
// customer record.
struct Party {
    std::string name;
    std::string registrationName;
    std::string streetName;
    std::string additionalStreetName;
    std::string postalZone;
    std::string cityName;
    std::string countryCode;
    bool isSubjectToVat = false;
    std::string vatCountryCode;
    std::string vatNumber;
    std::string endpointId;
    std::string schemeId;  // 4 digits
    std::string contactName;
    std::string email;
    std::string telephone;
    std::string iban;  // supplier only
};

// One entry of the VAT breakdown.
struct TaxSubTotal {
    double taxableAmount = 0.0;
    double taxAmount = 0.0;
    std::string categoryId;
    double percent = 0.0;
    std::string taxScheme = "VAT";
};

// Writes one customer invoice ("CI") or credit note ("CC") as a UBL 2.1 document of the Peppol
// BIS Billing 3.0 profile. One object per document and call: set `doc`, call getVersion30 once.
// The writer only reads: the document, its rows and every other record stay as they are.
class Ubl3 {
public:
    Doc doc;
    // The text being written; getVersion30 hands it over in its answer (it is left empty).
    std::string xml;
    std::string errorText;
    bool isInvoice = false;
    std::string currencyCode;
    Currency currency;
    Party customerParty;
    Party supplierParty;
    // The files to embed after the PDF; by default those of the DBF package.
    std::optional<std::vector<Attachment>> attachments;
    // The base list of the breakdown, once built.
    std::vector<double> workingBases;

    // The breakdown in the order its keys (category and rate with 2 decimals) were first met.
    using TaxSubTotals = std::vector<std::pair<std::string, TaxSubTotal>>;

    // (XML, "") on success; else (what was written, "2810^Error generating UBL3:\n" and why).
    std::pair<std::string, std::string> getVersion30();

    Result<Party> getCustomerParty(const ThirdParty& thirdParty);
    Result<Party> getSupplierParty();
    Result<Party> getSupplierPartyFromCompanySettings(const std::string& companyPrefix);
    // The 4-digit endpoint scheme of the party's VAT country.
    static Result<std::string> getPeppolSchemeID(const Party& party);
    // The path of the document's PDF: the DBF package's, else one made from the PDF layout (the
    // default layout where the journal's layout prints on a network receipt printer).
    Result<std::string> getPdf();
    // The text without the characters XML 1.0 forbids and with every byte that is no UTF-8 replaced
    // (U+FFFD); the XML writer escapes the rest.
    static std::string xmlCharacters(const std::string& text);
    // Whether the text is well-formed UTF-8 of characters XML allows: what xmlCharacters leaves
    // as it is.
    static bool isXmlText(std::string_view text);
    // Empty when the text is well-formed XML; else the refusal naming where it is not.
    static std::string wellFormedError(const std::string& text);
    // The early-payment discount as a row of the document, never stored.
    static DocRow getDocRowPaymentDiscount(const Doc& doc, double qty = 1);
    // The breakdown of the document's VAT lists (never changed) and of its rows without VAT; sets
    // workingBases and keeps the rows for the lines.
    Result<TaxSubTotals> _getTaxSubTotals(const Doc& doc);
    static Result<std::string> _getPeppolVatID(const std::string& vatCode);

    // Quantities and rates: at most 6 decimals, no trailing zeros, "." as decimal mark.
    static std::string formatQuantity(double value);
    // Amounts: the currency's decimals for amounts, at most 2.
    int amountDecimals() const;
    double roundAmount(double value) const;
    std::string formatAmount(double value) const;

private:
    // One document row as it is written.
    struct Line {
        const DocRow* row = nullptr;
        double amount = 0.0;      // rounded to the amount decimals
        double quantity = 0.0;
        double price = 0.0;
        std::optional<double> baseQuantity;
        double allowance = 0.0;   // 0: none
        double grossAmount = 0.0;
        std::string category;
    };

    std::vector<DocRow> rows_;
    std::optional<DocRow> discountRow_;
    // What the text will about take: the embedded files' Base64 and about 700 bytes a line.
    size_t outputSizeHint_ = 0;
    std::vector<Line> lines_;
    std::optional<Line> discountLine_;
    TaxSubTotals taxSubTotals_;
    bool hasCategoryO_ = false;
    // The category of each VAT code met in this run: one look-up per code, not per row.
    std::map<std::string, std::string> vatCategories_;
    std::string _category(const std::string& vatCode);

    void _init();
    std::string _docType() const;
    void _orderReference(pugi::xml_node root);
    void _orderReferenceAdd(pugi::xml_node root, const std::string& id);
    void _billingReference(pugi::xml_node root);
    void _billingReferenceAdd(pugi::xml_node root, const Doc& credited);
    void _attachments(pugi::xml_node root);
    void _attachment(pugi::xml_node root, const std::string& path, const std::string& name);
    static std::string _getPeppolCompliantMimeType(const std::string& fileName);
    void _accountingSupplierParty(pugi::xml_node root);
    void _accountingCustomerParty(pugi::xml_node root);
    void _party(pugi::xml_node parent, const Party& party);
    void _delivery(pugi::xml_node root);
    void _paymentMeans(pugi::xml_node root);
    void _prepareLines();
    // correction: what the line's amount moves so that the lines of a rate give its base.
    Line _line(const DocRow& row, double correction = 0.0);
    std::map<const DocRow*, double> _vatIncludedCorrections() const;
    void _taxTotal(pugi::xml_node root);
    void _legalMonetaryTotal(pugi::xml_node root);
    void _invoiceLine(pugi::xml_node root, const Line& line, int64_t lineNumber);
    void _invoiceLineForEarlyPaymentDiscount(pugi::xml_node root, int64_t lineNumber);
    void _checkParty(const Party& party, bool supplier) const;

    static pugi::xml_node _cacBegin(pugi::xml_node parent, const char* name);
    static void _cacEnded(pugi::xml_node node);
    static void _cbcValue(pugi::xml_node parent, const char* name, std::string_view value,
                          std::initializer_list<std::pair<const char*, std::string_view>> param = {});
    void _cbcAmount(pugi::xml_node parent, const char* name, double value) const;
};

}  // namespace neska
