#pragma once

// Which third parties a list shows; customerPos is the customers' list of the point of sale.
#include "om_api/list_kinds.h"
