/*
 * Keeps one process-wide set of access-point credentials behind a mutex; get hands out a copy, so
 * a caller's values stay consistent while another thread replaces them.
 */
#include "invoice/ubl/zavivi_credentials.h"

#include <mutex>
#include <utility>

namespace neska {

namespace {

std::mutex& credentialsMutex() {
    static std::mutex m;
    return m;
}

ZaviviCredentials::Values& credentialsSlot() {
    static ZaviviCredentials::Values values;
    return values;
}

}  // namespace

ZaviviCredentials::Values ZaviviCredentials::get() {
    std::lock_guard lock(credentialsMutex());
    return credentialsSlot();
}

void ZaviviCredentials::set(Values values) {
    std::lock_guard lock(credentialsMutex());
    credentialsSlot() = std::move(values);
}

// Takes no lock itself: set locks the same non-recursive mutex, and locking twice would deadlock.
void ZaviviCredentials::clear() { set(Values{}); }

}  // namespace neska
