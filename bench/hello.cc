// The anchor of bench/startup: the start-up of a C++ program that does
// nothing but print, built with the same compiler and flags as wickctl.
#include <iostream>

int main() { std::cout << "hello, world\n"; }
