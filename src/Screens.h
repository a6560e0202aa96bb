#pragma once

#include "app/TPOS1000MForm.h"

struct AppServices;

// The screens the work menu can open, by form id.
ScreenCatalog MakeScreenCatalog(AppServices& services);
