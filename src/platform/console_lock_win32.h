// What the key wait needs to know of the console lock: a run that waited for the console in vain
// writes without holding it, while the run that holds it may be reading keys at its prompt.
#pragma once

namespace pixpage::platform {

// True once this run gave up waiting for the console; it then gets no return prompt.
bool console_wait_was_in_vain();

}  // namespace pixpage::platform
