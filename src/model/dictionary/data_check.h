#pragma once

#include <string>

namespace neska {

class DicTable;
struct BaseOM;

// What the check before upload found in one record.
struct CheckDataResult {
    bool ok = true;        // the record may be posted
    std::string report;    // the problems and what was done; empty when there was none
    bool fixable = false;  // a problem could have been repaired, but no repair was asked
};

// The check every record passes before it is posted to the server: values the server would
// refuse or store wrongly (numbers that are no number, too many digits, texts with outer blanks
// or longer than the field). Only fields the server receives are checked.
class DicTableCheckData {
public:
    // With autoFix, repairs what can be repaired in the record itself; without it the record is
    // never changed. Never throws: a failure inside ends the walk and is written in the report.
    static CheckDataResult checkData(const DicTable& table, BaseOM& record, bool autoFix);
    // The report's first line: the table name, ": ", the record's text form and a line feed.
    static std::string getObj(const DicTable& table, const BaseOM& record);
};

}  // namespace neska
