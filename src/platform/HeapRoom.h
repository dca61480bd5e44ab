// Room on the heap for the many small blocks a large folder needs.
#pragma once

namespace platform {

// Grows the heap once now, by a reserve that later blocks are cut from, and
// asks the kernel to back it with huge pages where it can. Every fresh page
// of memory costs a fault on first touch, and on a virtual machine a fault
// costs some microseconds: a list of 10,000 files touched some 2,000 pages
// one by one. Large blocks come from the heap too, freed memory stays in
// it, and all threads share it, so they use the same reserve. Call at
// start-up, before any thread. False where the heap did not grow (another
// allocator, as under a sanitizer, or a limit on the process's data): no
// reserve is made, and later growth asks for the usual amount.
bool MakeRoomOnHeap();

} // namespace platform
