/*
 * Cleans a server's error message for display.
 */
#include "dao/base_dao.h"

#include <string_view>

#include "tools/string_tools.h"

namespace neska {

std::string BaseDAO::cleanExceptionMessage(std::string message) {
    constexpr std::string_view prefix = "Exception: ";
    // The prefixes are counted first and cut once: "Exception: Exception: Locked" moves start to
    // 22 and leaves "Locked".
    size_t start = 0;
    while (std::string_view(message).substr(start, prefix.size()) == prefix) start += prefix.size();
    message.erase(0, start);

    if (auto trace = message.find("at neska_api"); trace != std::string::npos) message.erase(trace);
    message = StringTools::replaceAll(message, "/n", "\n");

    if (!message.empty() && message.front() == '"') message.erase(0, 1);
    // Tested again because a message of one quote is already empty here.
    if (!message.empty() && message.back() == '"') message.pop_back();
    return message;
}

}  // namespace neska
