#pragma once

// The built-in layouts moved to their folder; this path stays for the document output's callers.
#include "logic/layout/invoice_templates/invoice_templates.h"
