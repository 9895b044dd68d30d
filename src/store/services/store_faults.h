#pragma once

#include <functional>
#include <string>

namespace neska {

class BaseConvert;

// A seam of the tests, the same on both engines: from the call on, the puts (inserts, updates or
// both) or the reads of one table fail with the given text, as a refusing database would answer
// (faults of one table add up; a later read fault replaces an earlier one),
// until clear(); with a test of the record, only the puts of the records it accepts. A put is an
// insert when the record has no local id yet. The stores of both
// engines ask it before each write and each read of a table; nothing is set outside the tests.
class StoreFaults {
public:
    enum class Put { insert, update, any };

    static void failPuts(const std::string& table, const std::string& text, Put which = Put::any,
                         std::function<bool(const BaseConvert&)> only = {});
    static void failReads(const std::string& table, const std::string& text);
    static void clear();

    // The text a put or a read of the table must fail with, "" when none.
    static std::string putFault(const std::string& table, const BaseConvert& record, bool isInsert);
    static std::string readFault(const std::string& table);
};

}  // namespace neska
