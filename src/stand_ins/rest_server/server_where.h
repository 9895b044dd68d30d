#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace neska::stand_in {

// A filter in the server's where syntax, evaluated against a record's JSON object:
//   a OR b, a AND b (AND binds first), NOT a, ( ... );
//   columns bare or in brackets, with an optional "T." prefix, matched to keys without regard to case;
//   = <> != > < >= <=, [NOT] LIKE (% and _), [NOT] BETWEEN x AND y, IS [NOT] NULL (no IN: the
//   client asks for a set of values with OR);
//   'texts' with doubled quotes, numbers.
// A value compares as a number when both sides read as numbers, else as text without regard to case
// (ISO dates then order as the server orders them). Against a missing or null column every
// comparison is false, as in SQL.
class ServerWhere {
public:
    struct Node;

    // The empty text (or blanks only) matches every record.
    static ServerWhere parse(const std::string& text);

    // Empty when the text was read; else why not.
    const std::string& error() const { return error_; }
    bool matches(const nlohmann::ordered_json& record) const;

private:
    std::shared_ptr<const Node> root_;
    std::string error_;
};

// ASCII lower case, as the server compares names and texts.
std::string lowerAscii(std::string s);
// The value of a record under a column (a lower-case name), keys matched without regard to case;
// none when the record is not an object or has no such key (a null value is returned as it is).
const nlohmann::ordered_json* columnValue(const nlohmann::ordered_json& record, const std::string& column);

}  // namespace neska::stand_in
