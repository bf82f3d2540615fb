// Compiled with one layer's view of the headers and a header that layer may not include
// (WRONG_INCLUDE); the layer tests expect the compiler to refuse it.
#include WRONG_INCLUDE
