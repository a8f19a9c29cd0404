// The toolkit layer: the error base, persistent objects and components, colors and fonts,
// streams, clock, the save threads.
#pragma once

#include "kelvane/toolkit/datetime.h"
#include "kelvane/toolkit/errors.h"
#include "kelvane/toolkit/graphics.h"
#include "kelvane/toolkit/persistent.h"
#include "kelvane/toolkit/streams.h"
#include "kelvane/toolkit/threads.h"
