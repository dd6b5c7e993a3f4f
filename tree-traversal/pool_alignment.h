#ifndef TREE_TRAVERSAL_POOL_ALIGNMENT_H
#define TREE_TRAVERSAL_POOL_ALIGNMENT_H

// The alignment that the programs' pool (heap.cpp) gives and every source
// linked into the programs must be built to expect. Internal: never
// installed.
//
// The pool gives a 24-byte block 8-byte alignment, all that an object of 24
// bytes can need, since an object's size is a multiple of its alignment.
// A compiler that takes every block from operator new to be aligned to 16,
// as clang does by default, may store into a new node with instructions
// that fault on 8. So the project's own targets are built with
// -fnew-alignment=8 (clang) or -faligned-new=8 (GCC), and a source built
// without it stops here.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ <= 8,
              "build with -fnew-alignment=8 (clang) or -faligned-new=8 (GCC): the programs' "
              "pool gives 24-byte blocks 8-byte alignment");

#endif  // TREE_TRAVERSAL_POOL_ALIGNMENT_H
