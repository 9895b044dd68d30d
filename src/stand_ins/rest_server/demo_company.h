#pragma once

#include <string>

#include "base/services/cloud_db_access.h"
#include "stand_ins/rest_server/rest_server.h"

namespace neska::stand_in {

// The demo company of the REST server stand-in: one cloud folder whose tables come from a JSON file
// (table code -> list of records, as the server holds them) and whose account (the API user, the
// folder's name, kind and id prefix, the company and user of the account routes) from another.
// The folder's token is made at random at the first start and kept with the tables.
class DemoCompany {
public:
    // Reads the account file; "" or the error.
    std::string load(const std::string& accountFile);

    // At the first start of an empty store (its meta "demo" unset): the tables of the file and a
    // new token. "" or the error; a failed seeding leaves the mark unset, so it is tried again.
    static std::string seedIfNew(ServerTablesStore& tables, const std::string& tablesFile);

    // The server as the demo folder's: every table served, its token and folder name checked on
    // every table route, the API user's login answering the folder's access, the account and log
    // reads, the whole-document posts.
    void install(RestServer& rest) const;

    // The folder's access as the login answers it (the token read from the tables).
    CloudDbAccess access(const ServerTablesStore& tables) const;

    // Puts the access in the folder list of the program started in the current folder and makes
    // it the folder of the next login, as the program's initialise screen does after its
    // connection: the list in the program's file there, encrypted with the key of the program's
    // protected store (of the same configuration folder), and its preference "lastDb".
    static std::string listFolder(const CloudDbAccess& access);

private:
    std::string apiUser_;
    std::string apiPassword_;
    std::string dbName_;
    std::string dbType_;
    std::string prefixId_;
    std::string companyJson_ = "{}";
    std::string userJson_ = "{}";
};

}  // namespace neska::stand_in
