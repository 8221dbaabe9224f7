/*
 * Keeps one pointer to the handler in force; each scope saves the previous one and puts it back,
 * so nested scopes must end innermost first.
 */
#include "failure/failure.h"

#include <cstdlib>

namespace pixpage {
namespace {

FailureHandler* current_handler = nullptr;

}  // namespace

FailureHandlerScope::FailureHandlerScope(FailureHandler& handler) : previous_(current_handler) {
  current_handler = &handler;
}

FailureHandlerScope::~FailureHandlerScope() {
  current_handler = previous_;
}

void raise_failure(error::Number code, Step step) {
  if (current_handler != nullptr) current_handler->end_run(Failure{code, step});
  std::abort();
}

}  // namespace pixpage
