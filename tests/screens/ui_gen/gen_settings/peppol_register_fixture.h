#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/services/cache_service.h"
#include "base/services/cloud_db_access.h"
#include "base/services/session_service.h"
#include "company_page_fixture.h"
#include "logic/email/email_provider.h"
#include "support/access_point_server.h"
#include "support/mail_services.h"
#include "support/rest_account.h"
#include "support/rest_peppol.h"

namespace neska::test {

// A cloud folder whose company is ready to register: its own REST server (account records, the
// mail services' list and the registration copies), an access point and a mail service, all on
// 127.0.0.1. The account was typed on the initialisation screen during this run.
class PeppolRegisterTest : public CompanyCloudTest {
protected:
    static constexpr const char* kVat = "BE0123456749";

    void SetUp() override {
        CompanyCloudTest::SetUp();
        const std::vector<std::pair<const char*, const char*>> company = {
            {"COMPANY_NAME", "Dupont et Fils SPRL"}, {"COMPANY_ADDRESS", "Rue Haute"}, {"COMPANY_STREETNUMBER", "12"},
            {"COMPANY_ZIP", "1000"}, {"COMPANY_CITY", "Bruxelles"}, {"COMPANY_COUNTRY", "Belgium"},
            {"COMPANY_EMAIL", "info@dupont.test"}, {"COMPANY_WEB", "https://dupont.test"},
            {"COMPANY_TEL", "+32 2 555 01 23"}, {"COMPANY_IBAN", "BE68539007547034"}, {"COMPANY_VAT", kVat},
            {"COMPANY_PEPPOL_ENVIRONMENT", "integration"}};
        for (const auto& [key, value] : company) set(key, value);
        CloudDbAccess access = *SessionService::apiParam().cloudDbAccess;
        access.companyVatCountry = "BE";
        access.companyVatNumber = "0123.456.749";
        SessionService::setCloudDbAccess(access);
        SessionService::setApiAccount(RestAccount::kLogin, RestAccount::kPassword);
        serverCompany("Dupont et Fils SPRL", "0123.456.749");
        EmailProvider::clear();
        providers.answer(200, MailServiceServers::Json::array({mail.mailgunEntry()}).dump());
        copies = installPeppolRoutes(rest);
        accessPoint.serveCredentials(rest);
        accessPoint.start();
    }
    void TearDown() override {
        accessPoint.stop();
        EmailProvider::clear();
        SessionService::setApiAccount("", "");
        CompanyCloudTest::TearDown();
    }

    void serverCompany(const std::string& name, const std::string& vatNumber) {
        RestAccount::Json body = RestAccount::company();
        body["name"] = name;
        body["vatNumber"] = vatNumber;
        account.setCompanyBody(body.dump());
    }

    // The codes mailed so far, in order, read from the messages the mail service received.
    std::vector<std::int64_t> mailedCodes() const {
        std::vector<std::int64_t> out;
        const std::string lead = "Your confirmation code is: ";
        for (const MailServiceServers::Post& post : mail.mailgunPosts())
            for (const auto& [name, value] : post.fields)
                if (name == "text" && value.rfind(lead, 0) == 0) out.push_back(std::stoll(value.substr(lead.size())));
        return out;
    }

    EmailProviderRoute providers{rest};
    MailServiceServers mail;
    AccessPointServer accessPoint;
    std::shared_ptr<PeppolCopies> copies;
};

}  // namespace neska::test
