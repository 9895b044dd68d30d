#pragma once

#include "stand_ins/rest_server/rest_docrowpay.h"
#include "support/rest_server.h"

namespace neska::test {

using stand_in::DocRowPayRoutes;
using stand_in::installDocRowPay;

}  // namespace neska::test
