#pragma once

#include "app/TPOS1000MForm.h"

namespace pos::app {
struct AppServices;
}

// The screens the work menu can open, by form id.
pos::app::ScreenCatalog MakeScreenCatalog(pos::app::AppServices& services);
