// One include, named by the build: a module's file reaching for another
// module's header. Whether it builds is the layer check's question.
#include FERROWICK_PROBE_HEADER

int ferrowick_layer_probe();
int ferrowick_layer_probe() { return 0; }
