#pragma once

#include <string>

#include "model/dictionary/dic_table.h"

namespace neska {

// The folders that group follow-up actions, each also a sales opportunity (server table
// "histfolder").
class DicActionFolder : public DicTable {
public:
    DicActionFolder();

    // Form section of the opportunity fields; the same text in every interface language.
    static const std::string& familyOpportunity();

private:
    static void buildFields(DicFieldMap& m);
};

}  // namespace neska
