#pragma once

// The process's heap and the operating system.

namespace velto::platform {

// Hands the heap's freed pages back to the system, off the calling thread.
// A large pull frees tens of megabytes that the allocator would otherwise
// keep for the rest of the session.
void releaseFreedMemory();

// Caps the allocator's per-thread heaps. Each worker thread would otherwise
// get a heap of its own, and each keeps what the pages it parsed left
// behind. Called before the workers start.
void limitThreadHeaps();

} // namespace velto::platform
