// Stands for a plug-in bundle's executable: one exported function to find by name.
extern "C" __attribute__((visibility("default"))) int CorvelTest_Answer() {
  return 42;
}
