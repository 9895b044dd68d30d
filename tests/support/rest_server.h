#pragma once

#include "stand_ins/rest_server/rest_server.h"
#include "support/folder_test.h"
#include "support/local_http_server.h"
#include "support/server_tables_store.h"

namespace neska::test {

// The tests' REST server is the stand-in program's own.
using stand_in::RestServer;

// A cloud folder "acme" whose server is a RestServer; the session's access carries the token the
// server expects.
class RestFolderTest : public FolderTest {
protected:
    static constexpr const char* kToken = "tok-acme-0123456789";

    void SetUp() override;
    void TearDown() override;

    RestServer rest;
};

}  // namespace neska::test
