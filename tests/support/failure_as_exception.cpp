// In the test binary a raised failure comes back to the test as a thrown Failure, so that a
// unit test can catch it where the program would have ended. A whole run in process registers
// the program's own end of the run over this one.
#include "failure/failure.h"

namespace pixpage::testing {
namespace {

class ThrowFailure final : public FailureHandler {
 public:
  void end_run(const Failure& failure) override { throw failure; }
};

ThrowFailure throw_failure;
const FailureHandlerScope throwing(throw_failure);

}  // namespace
}  // namespace pixpage::testing
