/*
 * Sets up a REST folder whose provider list is served locally, with helpers to swap that list, the
 * folder's kind, the sender setting and files on disk. The provider state is cleared before each
 * test publishes its list and again afterwards, so one test's list does not reach the next.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/services/session_service.h"
#include "logic/email/email_provider.h"
#include "logic/email/email_sender.h"
#include "logic/services/settings/settings_email.h"
#include "support/mail_services.h"
#include "support/rest_server.h"
#include "support/temp_dir.h"

namespace neska::test {

// A folder whose REST stand-in names the mail-sending services, both served by stand-ins on
// 127.0.0.1; the list is read afresh in each test.
class MailServicesTest : public RestFolderTest {
protected:
    using Json = MailServiceServers::Json;

    // The base goes first here and last in TearDown, so provider state is cleared while the REST
    // folder still stands.
    void SetUp() override {
        RestFolderTest::SetUp();
        EmailProvider::clear();
        setList(Json::array({services.mailgunEntry(), services.mailerSendEntry()}));
    }
    void TearDown() override {
        EmailProvider::clear();
        RestFolderTest::TearDown();
    }

    void setList(const Json& list) { providers.answer(200, list.dump()); }
    // The folder's kind, its access to the server kept.
    static void setKind(const std::string& dbType) {
        // Needs an access already in the session, since it is dereferenced and copied.
        CloudDbAccess access = *SessionService::apiParam().cloudDbAccess;
        access.dbType = dbType;
        SessionService::setCloudDbAccess(access);
    }
    // A failed ASSERT here ends this helper, not the calling test.
    static void setSender(const std::string& value) {
        ASSERT_EQ(SettingsEmail::saveSetting("email_setting_sender", DynValue(value)), "");
    }

    std::string writeFile(const std::string& name, const std::string& bytes) const {
        const std::string path = (files.path() / name).string();
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static EmailMessage invoiceMessage() {
        EmailMessage m;
        m.from = "invoice@mg.acme.test";
        m.replyTo = "office@acme.test";
        m.to = {"customer@client.test"};
        m.subject = "Invoice FAC-12";
        m.body = "Please find attached your invoice.\nKind regards";
        return m;
    }

    EmailProviderRoute providers{rest};
    MailServiceServers services;
    TempDir files;
};

}  // namespace neska::test
