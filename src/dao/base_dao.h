#pragma once

#include <string>

namespace neska {

// Base of the server access classes.
class BaseDAO {
public:
    // Turns a server's error message into a text for the user: drops every leading
    // "Exception: ", the server's stack trace from "at neska_api" on, and one enclosing
    // double quote at each end; "/n" becomes a line break.
    static std::string cleanExceptionMessage(std::string message);
};

}  // namespace neska
