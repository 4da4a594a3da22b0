// Includes the header named by MARVEX_PROBE_HEADER; the layers_* tests compile it with the
// include roots of one library to show which layers that library can see.
#include MARVEX_PROBE_HEADER
