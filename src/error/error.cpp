/*
 * Stamps a failure with the call site entered last, then throws it.
 */
#include "error/error.h"

namespace ferrowick {

void raise_error(std::uint16_t code) { throw RuntimeError(code, current_call_site); }

}  // namespace ferrowick
