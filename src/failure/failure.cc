/*
 * Turns an error code or a system error number into a thrown Failure.
 */
#include "failure/failure.h"

namespace kestrel {

void Fail(int code, int location) { throw Failure(code, location); }

void FailWithErrno(int err, int location) { Fail(ErrorCodeForErrno(err), location); }

}  // namespace kestrel
