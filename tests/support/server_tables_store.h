#pragma once

#include "stand_ins/rest_server/server_tables_store.h"

namespace neska::test {

using stand_in::ServerTablesStore;

}  // namespace neska::test
