#include "failure/failure.h"

namespace pixpage {

void raise_failure(std::uint16_t code, Step step) {
  throw Failure{code, step};
}

}  // namespace pixpage
