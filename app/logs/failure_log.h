#pragma once

#include "app/logs/log_categories.h"

namespace nocturna {

// Installs the handler. Messages of other categories (Qt's own) go on to the
// handler that was there before. A message that the handler itself causes
// (an entry it could not write) reaches standard error only: Qt does not
// call a handler again from within it.
void installFailureLog();

}  // namespace nocturna
