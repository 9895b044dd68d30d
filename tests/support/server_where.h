#pragma once

#include "stand_ins/rest_server/server_where.h"

namespace neska::test {

using stand_in::columnValue;
using stand_in::lowerAscii;
using stand_in::ServerWhere;

}  // namespace neska::test
