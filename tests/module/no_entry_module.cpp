// A shared library that exports a function, but not LoadAddons: the export check must refuse it.
extern "C" __attribute__((visibility("default"))) int NotTheEntry() { return 0; }
