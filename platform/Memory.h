#pragma once
// Giving memory back to the system after a large operation. Reading and colouring a long page
// makes and frees copies of its text several times its size; the allocator keeps the freed
// pages for the process unless asked to return them.

#include <cstddef>

namespace platform {

// Returns the allocator's free pages to the system (a few milliseconds); a no-op where the
// allocator has no such call.
void releaseFreeMemory();

// Asks for a large block just allocated and not yet written to be backed by huge pages where
// the system offers them: a long page's text copy then costs a few page faults, not thousands.
void adviseLargeBlock(void* data, std::size_t bytes);

} // namespace platform
