#pragma once

// The configuration pages that the chains create.
#include "forms/pages/format_pages.h"
#include "forms/pages/interface_pages.h"
#include "forms/pages/symbology_pages.h"
