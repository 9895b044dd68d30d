#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "om_api/doc.h"
#include "om_api/journal.h"
#include "om_api/third_party.h"
#include "tools/date_time.h"
#include "tools/result.h"
#include "tools/xml_tools.h"

namespace neska {

// What reading one received document gave: imported and skipped (0 or 1 each) and the text to
// report ("" when there is nothing to say).
struct PeppolDocResult {
    int64_t imported = 0;
    int64_t skipped = 0;
    std::string error;
};

// The import of documents received over Peppol: reading one received UBL into a purchase
// document with its supplier, rows and attachments. A Result error is a failure that ends the
// run; the texts of the answers are what the run reports for the document and goes on.
class ProcessImportFromPeppol {
public:
    // The access point's download of one received document.
    using Download = std::function<Result<std::string>(const std::string& id)>;

    // Larger texts are refused before they are parsed or kept.
    static constexpr size_t kMaxUblBytes = 50u * 1024u * 1024u;
    // An embedded file that would decode to more is not written.
    static constexpr size_t kMaxAttachmentBytes = 20u * 1024u * 1024u;

    // --- Run state, filled by the run (and by tests) ---
    // Notes of the document being read; it becomes the document's import note.
    std::string errorText;
    std::filesystem::path ublDir;
    std::string journalIdInvoice;     // "SI"
    std::string journalIdCreditNote;  // "SC"
    std::string journalIdUnknown;     // "SP"
    // The prefixes the sender gave the basic and aggregate elements (for the log; reading goes
    // by local names).
    std::string cbcPrefix;
    std::string cacPrefix;

    // Reads the received document of that access-point id.
    Result<PeppolDocResult> _processDocument(const std::string& id, const Download& download);

    // The head, saved; none when its save was refused (the reason is in errorText).
    Result<std::optional<Doc>> _extractDoc(XmlTools& xml, const std::string& id);
    // "" or the invalid-document text; notes the prefixes.
    std::string _setTypeXml(const XmlTools& xml);
    Result<std::optional<Journal>> _getJournal(const XmlTools& xml);
    // (the supplier or none, the payment id).
    Result<std::pair<std::optional<ThirdParty>, std::string>> _extractSupplier(XmlTools& xml);
    Result<std::optional<ThirdParty>> _getSupplier(const std::string& additionalStreetName,
                                                   const std::string& cityName, const std::string& countryCode,
                                                   const std::string& endpointId,
                                                   const std::string& registrationName,
                                                   const std::string& accountId, const std::string& postalZone,
                                                   const std::string& schemeId, const std::string& streetName);
    static std::string _vatCountryCodeFromSchemeId(const std::string& schemeId);
    static std::optional<DateTime> _parseDate(const std::optional<std::string>& text);
    // "" or the text that ended the lines.
    std::string _invoiceLines(XmlTools& xml, const Doc& doc);
    // "" or the text of the first attachment that failed.
    std::string _additionalDocumentReferences(XmlTools& xml, const Doc& doc);
    static std::string _cleanFilename(const std::string& fileName);

private:
    // The lines' reading inside the unit of work of _invoiceLines.
    std::string _invoiceLinesInUnit(XmlTools& xml, const Doc& doc, const std::string& lineName,
                                    const std::string& qtyName);
    std::string journalIdOf(const XmlTools& xml) const;
    void addError(const std::string& text);
};

}  // namespace neska
