/*
 * Forwards the calls of the data access to functions that a higher layer has installed, so this
 * layer needs no link to the access-point client. All the calls read one shared set of functions,
 * and each tests its own function before using it. The set has no lock, so install must have
 * finished before other threads call in.
 */
#include "store/dao_client/access_point_hooks.h"

#include <utility>

namespace neska {

namespace {

AccessPointHooks::Functions& functions() {
    static AccessPointHooks::Functions f;
    return f;
}

}  // namespace

// Replaces the whole set: a function left empty in the new one is empty afterwards, whatever was
// there before.
void AccessPointHooks::install(Functions f) { functions() = std::move(f); }

bool AccessPointHooks::installed() { return static_cast<bool>(functions().customerSearch); }

AccessPointHooks::CustomerSearchAnswer AccessPointHooks::customerSearch(const std::string& scheme,
                                                                        const std::string& endpointId) {
    if (!functions().customerSearch) return {.kinds = std::nullopt, .statusCode = 0, .errorMessage = kNotInstalled};
    return functions().customerSearch(scheme, endpointId);
}

AccessPointHooks::OutboundDocumentAnswer AccessPointHooks::outboundDocument(const std::string& supplierId,
                                                                            const std::string& kind,
                                                                            const std::string& id) {
    if (!functions().outboundDocument) return {.document = std::nullopt, .statusCode = 0, .errorMessage = kNotInstalled};
    return functions().outboundDocument(supplierId, kind, id);
}

bool AccessPointHooks::isTechnicalStatusToCheck(const std::string& status) {
    // The test comes first because calling an empty std::function throws; without a function the
    // answer is false.
    return functions().isTechnicalStatusToCheck && functions().isTechnicalStatusToCheck(status);
}

bool AccessPointHooks::isTechnicalStatusRejected(const std::string& status) {
    return functions().isTechnicalStatusRejected && functions().isTechnicalStatusRejected(status);
}

std::string AccessPointHooks::pleaseRegister(const std::string& bookingCompany) {
    if (!functions().pleaseRegister) return kNotInstalled;
    return functions().pleaseRegister(bookingCompany);
}

std::string AccessPointHooks::sendDoc(Doc& doc, bool batch) {
    if (!functions().sendDoc) return kNotInstalled;
    return functions().sendDoc(doc, batch);
}

}  // namespace neska
