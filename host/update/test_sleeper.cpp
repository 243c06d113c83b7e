// Stands in for the running program in the Windows update tests: it only waits to be ended.
#include <windows.h>

int main() {
  Sleep(60'000);
  return 0;
}
