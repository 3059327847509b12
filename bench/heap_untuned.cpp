// Linked into kestrune-heap-untuned in place of the heap settings: the effect's own objects with
// glibc's heap left at its defaults, the "before" side of bench/heap_launches.sh.
#include "host/heap_settings.h"

void applyHeapSettings() {}
