/*
 * Prints a document's receipt on a network printer through a function that is set from outside.
 * The settings come from the layout's lookup code: printer type and host from its text values,
 * port, timeout and copies from its numeric values, and the layout text from its comment. The
 * function is stored and fetched under one mutex, so it may be replaced while other threads print.
 * Failures come back as text, and printing answers whatever the function returned, "" meaning no
 * error.
 */
#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>

#include "base/services/log_service.h"
#include "base/services/translation_service.h"
#include "base/tools/numeric_tools.h"
#include "base/tools/string_tools.h"
#include "store/dao_client/doc_ldao.h"

namespace neska {

namespace {

std::mutex& receiptPrinterMutex() {
    static std::mutex mutex;
    return mutex;
}

// The reference gives no protection of its own: whoever reads or replaces the function must hold
// receiptPrinterMutex meanwhile.
DocLDAO::NetworkReceiptPrinter& receiptPrinter() {
    static DocLDAO::NetworkReceiptPrinter printer;
    return printer;
}

// A layout with fewer values reads as "" here, which the callers treat as no printer defined.
std::string receiptAlpha(const LookupCode& code, size_t index) {
    return index < code.valueAlphas.size() ? code.valueAlphas[index] : std::string();
}

// A missing value reads as 0, which later selects the default port, timeout or number of copies.
double receiptNumeric(const LookupCode& code, size_t index) {
    return index < code.valueNumerics.size() ? code.valueNumerics[index] : 0.0;
}

bool receiptIsNetworkType(const std::string& type) { return type == "StarPRNT" || type == "ESC/POS"; }

// A text centred on the 47 columns of the default layout.
std::string receiptCentred(const std::string& text) {
    const size_t width = 47;
    // "1000 Brussels" has 13 characters and gets (47 - 13) / 2 = 17 spaces. A text of 47 or more
    // gets none and is not cut; without the test the unsigned subtraction would wrap to a huge
    // count.
    const size_t pad = text.size() < width ? (width - text.size()) / 2 : 0;
    return "h:" + std::string(pad, ' ') + text + "\n";
}

}  // namespace

// Replaces the former function. An empty one switches printing off, and _printNetworkReceipt then
// answers an error text.
void DocLDAO::setNetworkReceiptPrinter(NetworkReceiptPrinter printer) {
    std::lock_guard lock(receiptPrinterMutex());
    receiptPrinter() = std::move(printer);
}

void DocLDAO::setNetworkReceiptPrinter(UntypedNetworkReceiptPrinter printer) {
    // An empty function must stay empty: wrapped in the lambda below it would look set, pass the
    // test before printing and throw when called.
    if (!printer) return setNetworkReceiptPrinter(NetworkReceiptPrinter());
    // Adapts a function that takes no printer type by dropping that last argument.
    setNetworkReceiptPrinter([printer = std::move(printer)](const Doc& doc, const std::string& host,
                                                           const std::string& layoutText, int port, int copy,
                                                           int timeoutSeconds, const std::string&) {
        return printer(doc, host, layoutText, port, copy, timeoutSeconds);
    });
}

// Both a known type, compared exactly, and a host are required; no layout at all answers false.
bool DocLDAO::_isNetworkReceiptPrinter(const std::optional<LookupCode>& layout) {
    if (!layout) return false;
    const std::string type = receiptAlpha(*layout, 4);
    const std::string host = receiptAlpha(*layout, 5);
    if (receiptIsNetworkType(type) && !host.empty()) {
        LogService::info("DocLDAO._isNetworkReceiptPrinter: layout " + layout->code + " is a network printer type '" +
                         type + "' host '" + host + "'");
        return true;
    }
    LogService::info("DocLDAO._isNetworkReceiptPrinter: layout " + layout->code + " is NOT a network printer");
    return false;
}

std::string DocLDAO::_printNetworkReceipt(const Doc& doc, const LookupCode& layout) {
    LogService::info("DocLDAO._printNetworkReceipt: " + doc.toString() + " layout " + layout.code);
    const std::string type = receiptAlpha(layout, 4);
    const std::string host = receiptAlpha(layout, 5);
    // Tested again here, so the method gives a clear message even when the caller did not ask
    // _isNetworkReceiptPrinter first.
    if (!receiptIsNetworkType(type) || host.empty())
        return TS::lArgs("1411^The layout '{0}' has no network printer defined", {DynValue(layout.code)});

    const int64_t portNumber = NumericTools::toInt(receiptNumeric(layout, 0));
    const int64_t timeoutNumber = NumericTools::toInt(receiptNumeric(layout, 1));
    const int64_t copyNumber = NumericTools::toInt(receiptNumeric(layout, 3));
    // A port out of range would wrap to another printer: refuse it rather than guess.
    if (portNumber < 0 || portNumber > 65535)
        return "The layout '" + layout.code + "' has a port out of range: " + std::to_string(portNumber);
    // Port 0 means 9100. Timeout and copies fall back to 5 and 1 when zero or negative and are
    // capped at 3600 and 100, so a timeout of 7200 becomes 3600. The cap is applied on 64 bits,
    // before the narrowing to int could change the value.
    const int port = portNumber == 0 ? 9100 : static_cast<int>(portNumber);
    const int timeout = timeoutNumber <= 0 ? 5 : static_cast<int>(std::min<int64_t>(timeoutNumber, 3600));
    const int copy = copyNumber <= 0 ? 1 : static_cast<int>(std::min<int64_t>(copyNumber, 100));
    std::string layoutText = StringTools::trim(layout.valueComment.value_or(""));
    // A comment of blanks alone counts as no layout.
    if (layoutText.empty()) layoutText = defaultReceiptLayout();

    NetworkReceiptPrinter printer;
    {
        std::lock_guard lock(receiptPrinterMutex());
        // Copied under the lock and called after its release, so a slow printer does not hold up
        // the setter, and a replacement does not disturb a print under way.
        printer = receiptPrinter();
    }
    if (!printer) return "The receipt cannot be printed: no receipt printing is set up";
    try {
        std::string error = printer(doc, host, layoutText, port, copy, timeout, type);
        if (!error.empty()) LogService::error("DocLDAO._printNetworkReceipt(" + doc.toString() + "): " + error);
        return error;
    } catch (const std::exception& e) {
        // An exception from the function is turned into the same kind of error text as a returned
        // message, so the caller has one failure path.
        LogService::error("DocLDAO._printNetworkReceipt(" + doc.toString() + "): " + e.what());
        return e.what();
    }
}

// The fields in double braces are returned unfilled; the printing function receives this text
// together with the document.
std::string DocLDAO::defaultReceiptLayout() {
    const std::string dashes(47, '-');
    std::string out;
    out += receiptCentred("THE CORNER SHOP");
    out += receiptCentred("12 Market Street");
    out += receiptCentred("1000 Brussels");
    out += receiptCentred("Tel: 02 123 45 67");
    out += receiptCentred("www.corner-shop.example");
    out += "h:\n";
    out += "h:{{D.date#f=dd/MM/yyyy}} {{D.date#f=HH:mm}}\n";
    out += "h:" + dashes + "\n";
    out += "r:{{R.name}} {{R.colorId}} {{R.size}}\n";
    out += "r:{{R.qty#l=5}} x {{R.unitPrice#l=10}} {{R.discount%#l=5}}   {{R.amountVatIncluded#l=24}}\n";
    out += "f:" + dashes + "\n";
    out += "f:Total: {{D.amountToPay#l=39}}\n";
    out += "f:" + dashes + "\n";
    out += "f:{{D.payments}}\n";
    out += "f:\n";
    out += "f:You was served by {{D.agentName}}\n";
    out += "f:Thank you for your visit!\n";
    out += "f:\n";
    out += "f:\n";
    return out;
}

}  // namespace neska
