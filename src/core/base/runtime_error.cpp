/*
 * Turns the exception being handled into a numbered fault and words a fault for the user.
 */
#include "base/runtime_error.h"

#include <new>
#include <stdexcept>

namespace halvick {

RuntimeError CurrentFault() {
  try {
    // Rethrows the handled exception so that the clauses below sort it by type; with none in
    // flight this ends in std::terminate.
    throw;
  } catch (const RuntimeError& error) {
    return error;
  } catch (const std::bad_alloc&) {
    return RuntimeError(kFaultOutOfMemory, "", "Out of memory");
  } catch (const std::out_of_range&) {
    return RuntimeError(kFaultSubscript, "", "Subscript out of range");
  } catch (const std::overflow_error&) {
    return RuntimeError(kFaultOverflow, "", "Overflow");
  } catch (const std::exception&) {
    // Must stay the last clause: it would also catch the types above.
    return RuntimeError(kFaultInvalidCall, "", "Invalid procedure call or argument");
  }
}

std::string FaultBoxText(const RuntimeError& fault) {
  const std::string number = std::to_string(fault.Number);
  return "ERROR #" + (fault.Number < 0 ? number : " " + number) + " : " + fault.Description + "\r" +
         "Please exit and try again.";
}

}  // namespace halvick
