// A program that does nothing but carry an icon resource of several sizes,
// for the tests that make icon files from a file's icon.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
