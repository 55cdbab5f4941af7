#pragma once

// The process's heap and the operating system.

namespace velto::platform {

// Hands the heap's freed pages back to the system, off the calling thread.
// A large pull frees tens of megabytes that the allocator would otherwise
// keep for the rest of the session.
void releaseFreedMemory();

} // namespace velto::platform
