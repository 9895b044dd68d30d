#pragma once

#include "om_api/doc.h"

namespace neska {

struct ServerTable;

// Server access of a document with its rows and payments (server table "dochead"): the server
// creates the document and gives it its number and server id.
class DocRowsPaymentsDAO {
public:
    // The table's path and names, from the record class.
    static const ServerTable& serverTable();

    // Sends the document's JSON with the session's parameters and answers the document as the
    // server stored it; a document the server did not create comes back with server id 0.
    // Throws DaoException.
    static Doc insertOne(const Doc& doc);
};

}  // namespace neska
