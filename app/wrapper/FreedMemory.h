#pragma once
// Memory the engine freed, handed back to the system.
//
// Reading a large file builds an index of millions of small blocks (the cross-reference entries,
// the page walk's nodes and kids, the objects parsed on the way). Once freed they stay with the C
// library's allocator: glibc gives memory back by itself only from the top of its heap, after a
// large block is freed, and keeps small freed blocks as they are until then, so a window that
// read a million-page file would go on holding hundreds of megabytes it does not use.
namespace folivane {

// Gives every whole page of freed memory back to the system (glibc's malloc_trim; nothing
// elsewhere). Takes a few milliseconds on a large heap: for after a read of a file, not for loops.
void ReturnFreedMemory();

}  // namespace folivane
