#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
    std::puts("wickctl 1.0.0-rc.6 (0420129c8f84)");
    return 0;
  }
  std::fputs("usage: wickctl [OPTIONS] <COMMAND>\n", stderr);
  return 2;
}
