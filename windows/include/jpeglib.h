#pragma GCC system_header
// JUCE includes jpeglib.h inside a namespace of its own and then names that
// namespace's `boolean`, which jmorecfg.h leaves to <rpcndr.h> on Windows.
#include_next <jpeglib.h>
typedef ::boolean boolean;
