#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/tools/result.h"

namespace neska {

// One service of the list: its keys and their values as text, in the server's order.
using EmailProviderEntry = std::vector<std::pair<std::string, std::string>>;

// The mail-sending services the REST server names for the company, with their credentials.
// The list is read on first need and kept for the folder it was read for: a request from another
// folder (a background job of the folder before a logout) never sees it, and CacheService::clear
// (login, logout) drops it. Guarded: the sending jobs read it from their workers.
// Holds tokens: never log an entry.
class EmailProvider {
public:
    // The list of the open folder, read from the server unless already loaded (or reload): the
    // entries, or the text for the user. A failed load is not kept, so the next sending asks again.
    // Network: may call the server; run it as a background job.
    static Result<std::vector<EmailProviderEntry>> load(bool reload = false);
    // The same as a flag; errorMessage() tells why it failed.
    static bool loadProvider(bool reload = false);

    static bool isLoaded();
    // The failure of the last load of this folder; "" after a success.
    static std::string errorMessage();
    // The loaded list of this folder; empty before a load.
    static std::vector<EmailProviderEntry> listProviders();
    // Whether an entry of the loaded list names the service.
    static bool hasProvider(const std::string& name);
    // The value under key of the first entry naming the service; "" when none.
    static std::string getProperty(const std::string& name, const std::string& key);
    static bool hasProvider(const std::vector<EmailProviderEntry>& list, const std::string& name);
    static std::string getProperty(const std::vector<EmailProviderEntry>& list, const std::string& name,
                                   const std::string& key);

    // Drops the list and the failure (login, logout).
    static void clear();

    static constexpr const char* kMailgun = "Mailgun";
    static constexpr const char* kMailerSend = "MailerSend";
    static constexpr const char* kPath = "emailprovider?list=true";
    static constexpr const char* kStatusError = "Error loading Email provider: status code {0}\n{1}";
    static constexpr const char* kNotDefined = "Email provider is not defined for your company or your reseller.";
    static constexpr const char* kNoneDefined = "No Email provider defined for your company or your reseller.";
    static constexpr const char* kFieldEmpty = "3067^The field '{0}' is empty in the 'Email provider' #{1}.";
    static constexpr const char* kNoneSupported = "None of the Email providers ({0}) are supported.\n";
    static constexpr const char* kSupported = "Supported providers are: {0}.";
    static constexpr const char* kLoadError = "3068^Error loading Email provider:\n{0}";
    // A service's credential missing from its entry: the key, the service.
    static constexpr const char* kCredentialEmpty = "3065^The field '{0}' is empty in the '{1} Email credentials (json)'.";
};

}  // namespace neska
