#pragma once
// Giving memory back to the system after a large operation. Reading and colouring a long page
// makes and frees copies of its text several times its size; the allocator keeps the freed
// pages for the process unless asked to return them.

namespace platform {

// Returns the allocator's free pages to the system (a few milliseconds); a no-op where the
// allocator has no such call.
void releaseFreeMemory();

} // namespace platform
